// The tab watch script: installed in every tab, it runs in the top frame of each new document,
// before any script of the page, in the shell's own script world. It shares the document with
// the page but none of its JavaScript objects, so what it keeps here the page can neither read
// nor write. The shell's probes, evaluated in the same world, read it.
'use strict';
(() => {
    function section(body) {
        try {
            body();
        } catch (ignored) {
            // This section is off for the document; the others are unaffected.
        }
    }

    // Reactive tab title: flags pages that change their title after it was first set, so that
    // the shell keeps polling them.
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
                window.__VESSARO_TITLE_DYNAMIC__ = true;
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

    // Page-click signal: counts the user's presses in the page for the page-dismiss watch, which
    // reads and resets the counter. Capture phase, so the page cannot stop it first; events a
    // script dispatches are not the user's and do not count.
    section(() => {
        window.__VESSARO_PAGEDOWN__ = 0;
        const count = (event) => {
            if (event.isTrusted === true) {
                window.__VESSARO_PAGEDOWN__ += 1;
            }
        };
        window.addEventListener('pointerdown', count, { capture: true, passive: true });
        window.addEventListener('mousedown', count, { capture: true, passive: true });
    });
})();
