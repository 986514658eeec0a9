// Evaluated in the shell's script world: takes the service session token away from whatever
// document is current, through the tab content script, which tells the page so.
() => {
    'use strict';
    try {
        window.dispatchEvent(new CustomEvent('vessaro-session-handoff', { detail: null }));
    } catch (ignored) {
        // Nothing more to do.
    }
}
