// Evaluated in the page's own world, and only in a tab whose committed document the shell
// judged trusted: the identity the service's page publishes and a pending sign-in request, taken
// once from the sign-in bridge. Reading them runs the page's code, so the document's location is
// tested first: should another document have replaced the trusted one meanwhile, none of its
// code runs. The answer is the page's data; the shell decides trust itself.
(copyIdentity, isTrustedLocation) => {
    'use strict';
    const read = Object.create(null);
    read.identity = null;
    try {
        if (isTrustedLocation(window.location) !== true) {
            return read;
        }
    } catch (ignored) {
        return read;
    }
    try {
        const identity = window.__VESSARO_BROWSER__;
        if (identity !== null && typeof identity === 'object') {
            read.identity = copyIdentity(identity);
        }
    } catch (ignored) {
        // No identity.
    }
    try {
        const bridge = window.__VESSARO_OAUTH__;
        if (bridge && typeof bridge.take === 'function') {
            const request = bridge.take();
            if (typeof request === 'string' && request !== '' && request.length <= 65536) {
                read.oauthReq = request;
            }
        }
    } catch (ignored) {
        // No request.
    }
    return read;
}
