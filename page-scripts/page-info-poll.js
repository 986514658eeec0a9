// Evaluated in the shell's script world in every poll round: the title, the best icon and
// whether the tab watch script saw the title change. Nothing here is the page's own code, and
// nothing here is trusted: the shell judges the page from the document that committed.
(pickFavicon) => {
    'use strict';
    const poll = Object.create(null);
    poll.title = '';
    poll.favicon = '';
    poll.iconDeclared = false;
    poll.titleDynamic = window.__VESSARO_TITLE_DYNAMIC__ === true;
    try {
        const title = document.title;
        poll.title = typeof title === 'string' ? title.slice(0, 4096) : '';
    } catch (ignored) {
        // No title.
    }
    try {
        const icon = pickFavicon();
        poll.favicon = icon.favicon;
        poll.iconDeclared = icon.iconDeclared;
    } catch (ignored) {
        // No icon.
    }
    return poll;
}
