// Evaluated in the shell's script world: hands the service session token to the page's world,
// through the tab content script, if the document current when this runs is on a trusted host.
// The shell has judged the tab's committed document trusted before; the test here covers a
// document that has replaced it since. The trust test (page-scripts/trusted-host.js) is the
// first argument.
(isTrustedLocation, token) => {
    'use strict';
    try {
        if (isTrustedLocation(window.location) !== true) {
            return;
        }
        window.dispatchEvent(new CustomEvent('vessaro-session-handoff', { detail: token }));
    } catch (ignored) {
        // The page goes without the token.
    }
}
