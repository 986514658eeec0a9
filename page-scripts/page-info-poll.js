// Evaluated in every poll round: title, best icon, whether the title observer flagged the page,
// whether its location is trusted (the shell checks the URL again), and on trusted pages only the
// published identity and a pending sign-in request, taken once from the sign-in bridge.
(pickFavicon, copyIdentity, isTrustedLocation) => {
    'use strict';
    const poll = Object.create(null);
    poll.title = '';
    poll.favicon = '';
    poll.iconDeclared = false;
    poll.trusted = false;
    poll.identity = null;
    poll.titleDynamic = false;
    try {
        const title = document.title;
        poll.title = typeof title === 'string' ? title.slice(0, 4096) : '';
    } catch (ignored) {
        // No title.
    }
    try {
        poll.titleDynamic = !!window.__VESSARO_TITLE_DYNAMIC__;
    } catch (ignored) {
        // Not flagged.
    }
    try {
        const icon = pickFavicon();
        poll.favicon = icon.favicon;
        poll.iconDeclared = icon.iconDeclared;
    } catch (ignored) {
        // No icon.
    }
    try {
        poll.trusted = isTrustedLocation(window.location) === true;
    } catch (ignored) {
        // Not trusted.
    }
    if (poll.trusted) {
        try {
            const identity = window.__VESSARO_BROWSER__;
            if (identity !== null && typeof identity === 'object') {
                poll.identity = copyIdentity(identity);
            }
        } catch (ignored) {
            // No identity.
        }
        try {
            const bridge = window.__VESSARO_OAUTH__;
            if (bridge && typeof bridge.take === 'function') {
                const request = bridge.take();
                if (typeof request === 'string' && request !== '') {
                    poll.oauthReq = request;
                }
            }
        } catch (ignored) {
            // No request.
        }
    }
    return poll;
}
