// Evaluated once when a page has finished loading: its title, best icon and the identity object
// a service page publishes. No trust test here: the shell decides trust from the URL.
(pickFavicon, copyIdentity) => {
    'use strict';
    const info = Object.create(null);
    info.title = '';
    info.favicon = '';
    info.iconDeclared = false;
    info.identity = null;
    try {
        const title = document.title;
        info.title = typeof title === 'string' ? title.slice(0, 4096) : '';
    } catch (ignored) {
        // No title.
    }
    try {
        const icon = pickFavicon();
        info.favicon = icon.favicon;
        info.iconDeclared = icon.iconDeclared;
    } catch (ignored) {
        // No icon.
    }
    try {
        const identity = window.__VESSARO_BROWSER__;
        if (identity !== null && typeof identity === 'object') {
            info.identity = copyIdentity(identity);
        }
    } catch (ignored) {
        // No identity.
    }
    return info;
}
