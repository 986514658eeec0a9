// Chooses the page's best declared icon: { favicon, iconDeclared }. Without a declared icon the
// origin's "/favicon.ico" is a provisional answer, with iconDeclared false so that polling
// goes on until a link appears.
() => {
    'use strict';
    const found = { favicon: '', iconDeclared: false };
    // The shell takes no icon address longer than this (64 KiB); a longer one is skipped here,
    // before it is copied or serialised, so a page cannot make every poll carry megabytes.
    const MAX_HREF = 65536;
    const sizeIn = (text) => {
        const match = /(\d+)[xX](\d+)/.exec(text);
        return match ? Number(match[1]) : 0;
    };
    let best = null;
    let bestScore = 0;
    const links = document.querySelectorAll(
        "link[rel~='icon'], link[rel='shortcut icon'], link[rel='apple-touch-icon']");
    for (let i = 0; i < links.length; i += 1) {
        try {
            const link = links[i];
            const href = link.href;
            if (typeof href !== 'string' || href === '' || href.length > MAX_HREF) {
                continue;
            }
            const path = href.split('#')[0].split('?')[0].toLowerCase();
            const sizes = link.getAttribute('sizes') || '';
            const type = (link.getAttribute('type') || '').toLowerCase();
            const rel = (link.getAttribute('rel') || '').toLowerCase();
            let size = sizeIn(sizes) || sizeIn(path);
            if (size === 0 && sizes.trim().toLowerCase() === 'any') {
                size = 64;
            }
            let score = 50;
            if (type === 'image/png' || path.endsWith('.png')) {
                score = 300;
            } else if (type === 'image/svg+xml' || path.endsWith('.svg')) {
                score = 250;
            } else if (type === 'image/x-icon' || type === 'image/vnd.microsoft.icon' || path.endsWith('.ico')) {
                score = 100;
            }
            if (rel.indexOf('apple-touch-icon') !== -1) {
                score -= 120;
            }
            if (size > 0) {
                score += Math.max(0, 100 - Math.abs(size - 32));
            }
            // On a tie the earlier link stays.
            if (best === null || score > bestScore) {
                best = href;
                bestScore = score;
            }
        } catch (ignored) {
            // A link that cannot be read is skipped.
        }
    }
    if (best !== null) {
        found.favicon = best;
        found.iconDeclared = true;
    } else {
        const origin = location.origin;
        if (typeof origin === 'string' && origin !== '' && origin !== 'null') {
            found.favicon = origin + '/favicon.ico';
        }
    }
    return found;
}
