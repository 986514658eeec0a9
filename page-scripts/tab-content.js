// The tab content script: installed in every tab, it runs in the top frame of each new document
// before any script of the page. Before installing it the shell writes the application version
// over the quoted version placeholder below.
//
// Pages cannot call the shell. They meet it only through the page globals defined here, which
// the shell's pollers read. Each section below is wrapped on its own, so that a failure in one
// leaves the others working.
'use strict';
(() => {
    const APP_VERSION = "__VESSARO_APP_VERSION__";

    // Defines a page global the page can neither change, delete nor list: bridges are frozen
    // objects of functions, and data the shell provisions stays in this script's own
    // variables, never in page globals. Where defining is refused (a page cannot get here
    // first, but a future engine might say no), a plain assignment is tried, and a failure of
    // that too is ignored.
    function installBridge(name, value) {
        try {
            Object.defineProperty(window, name, {
                value,
                enumerable: false,
                writable: false,
                configurable: false,
            });
        } catch (refused) {
            try {
                window[name] = value;
            } catch (ignored) {
                // The page runs without this global.
            }
        }
    }

    function section(body) {
        try {
            body();
        } catch (ignored) {
            // This section is off for the document; the others are unaffected.
        }
    }

    // Marks: the page is shown by this browser, and which version.
    section(() => {
        installBridge('__VESSARO_NATIVE__', true);
        installBridge('__VESSARO_NATIVE_INFO__', Object.freeze({ app: 'browser', version: APP_VERSION }));
    });

    // Section: identity autofill badge and fill (__VESSARO_AUTOFILL__) comes here.

    // Section: payment-card badge and fill (__VESSARO_CARDS__, __VESSARO_CARDFILL__) comes here.

    // Section: login badge, fill and capture on submit (__VESSARO_PW__, __VESSARO_PWFILL__,
    // __VESSARO_PWSAVE__) comes here.

    // Section: system sign-in bridge (__VESSARO_OAUTH__) comes here.

    // Reactive tab title: flags pages that change their title after it was first set, so that
    // the shell keeps polling them for new titles. A page that sets its title once, however
    // late, is never flagged.
    section(() => {
        let baseline = null;
        const check = () => {
            const title = document.title;
            if (typeof title !== 'string' || title === '') {
                return;
            }
            if (baseline === null) {
                baseline = title;
            } else if (title !== baseline) {
                baseline = title;
                window.__VESSARO_TITLE_DYNAMIC__ = 1;
            }
        };
        const observe = () => {
            const target = document.querySelector('title') || document.head || document.documentElement;
            if (!target) {
                return false;
            }
            check();
            new MutationObserver(() => {
                try {
                    check();
                } catch (ignored) {
                    // The flag stays as it is.
                }
            }).observe(target, { childList: true, subtree: true, characterData: true });
            return true;
        };
        if (!observe()) {
            document.addEventListener('DOMContentLoaded', () => {
                try {
                    observe();
                } catch (ignored) {
                    // No title observation for this document.
                }
            }, { once: true });
        }
    });

    // Page-click signal: counts presses in the page for the shell's page-dismiss watch, which
    // reads and resets the counter. Capture phase, so the page cannot stop it first.
    section(() => {
        const start = window.__VESSARO_PAGEDOWN__;
        window.__VESSARO_PAGEDOWN__ = Number.isInteger(start) ? start : 0;
        const count = () => {
            const current = window.__VESSARO_PAGEDOWN__;
            window.__VESSARO_PAGEDOWN__ = (typeof current === 'number' ? current : 0) + 1;
        };
        window.addEventListener('pointerdown', count, { capture: true, passive: true });
        window.addEventListener('mousedown', count, { capture: true, passive: true });
    });
})();
