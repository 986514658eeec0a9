// Hands the service session token to the page, but only if the document that is current when
// this runs is trusted: the trust test (page-scripts/trusted-host.js, given as the first
// argument) runs here, in the page, on the document's own location for that reason.
(isTrustedLocation, token) => {
    'use strict';
    try {
        if (isTrustedLocation(window.location) !== true) {
            return;
        }
        window.__VESSARO_SESSION__ = token;
        window.dispatchEvent(new Event('vessaro-session'));
    } catch (ignored) {
        // The page goes without the token.
    }
}
