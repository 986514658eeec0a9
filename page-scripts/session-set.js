// Hands the service session token to the page, but only if the document that is current when
// this runs is on a trusted host; the trust test runs here, in the page, for that reason.
(isTrustedHost, token) => {
    'use strict';
    try {
        const host = (location && location.hostname) || '';
        if (isTrustedHost(host) !== true) {
            return;
        }
        window.__VESSARO_SESSION__ = token;
        window.dispatchEvent(new Event('vessaro-session'));
    } catch (ignored) {
        // The page goes without the token.
    }
}
