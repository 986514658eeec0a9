// Evaluated in the shell's script world once a page has finished loading: its title and best
// icon.
(pickFavicon) => {
    'use strict';
    const info = Object.create(null);
    info.title = '';
    info.favicon = '';
    info.iconDeclared = false;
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
    return info;
}
