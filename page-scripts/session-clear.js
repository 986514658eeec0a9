// Takes the service session token away from whatever document is current, and tells it so.
() => {
    'use strict';
    try {
        try {
            delete window.__VESSARO_SESSION__;
        } catch (refused) {
            window.__VESSARO_SESSION__ = null;
        }
        window.dispatchEvent(new Event('vessaro-session'));
    } catch (ignored) {
        // Nothing more to do.
    }
}
