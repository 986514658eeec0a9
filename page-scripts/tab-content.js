// The tab content script: installed in every tab, it runs in the top frame of each new document
// before any script of the page. Before installing it the shell writes the application version
// over the quoted version placeholder below, and its trusted-host rule (trusted-host.js, with the
// configured service domain) over the bare trusted-location placeholder.
//
// Pages cannot call the shell. They meet it only through the page globals defined here. What
// the shell itself relies on (title and click watch, probes) runs in its own script world
// instead (page-scripts/tab-watch.js), out of the page's reach. Each section below is wrapped
// on its own, so that a failure in one leaves the others working.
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

    // System sign-in (__VESSARO_OAUTH__): the service's pages call `request(authUrl, scheme)`
    // and await the callback URL (or null). The shell's poller takes the pending request from a
    // trusted document with `take()` (once: its JSON text, else "") and opens the sign-in
    // window; the shell hands the outcome back with `result(callbackUrl)`, which settles the
    // pending request only while this document is on a trusted host. A second request replaces
    // the first, whose promise then never settles.
    section(() => {
        const isTrustedLocation = __VESSARO_TRUSTED_LOCATION__;
        const stringify = JSON.stringify;
        let pending = null;
        installBridge('__VESSARO_OAUTH__', Object.freeze({
            request(authUrl, scheme) {
                return new Promise((resolve) => {
                    pending = {
                        authUrl: authUrl === undefined || authUrl === null ? '' : String(authUrl),
                        scheme: scheme === undefined || scheme === null ? '' : String(scheme),
                        resolve,
                        taken: false,
                    };
                });
            },
            take() {
                if (pending === null || pending.authUrl === '' || pending.taken) {
                    return '';
                }
                pending.taken = true;
                return stringify({ authUrl: pending.authUrl, scheme: pending.scheme });
            },
            result(callbackUrl) {
                if (pending === null) {
                    return;
                }
                let trusted = false;
                try {
                    trusted = isTrustedLocation(window.location) === true;
                } catch (ignored) {
                    trusted = false;
                }
                if (!trusted) {
                    return;
                }
                const settle = pending.resolve;
                pending = null;
                settle(typeof callbackUrl === 'string' && callbackUrl !== '' ? callbackUrl : null);
            },
        }));
    });

    // Service session: the shell hands a trusted page the session token from its own script
    // world with a "vessaro-session-handoff" event on `window` (the token, or null to take it
    // away); the page finds it in __VESSARO_SESSION__ and hears "vessaro-session".
    section(() => {
        window.addEventListener('vessaro-session-handoff', (event) => {
            try {
                const token = event.detail;
                if (typeof token === 'string') {
                    window.__VESSARO_SESSION__ = token;
                } else {
                    try {
                        delete window.__VESSARO_SESSION__;
                    } catch (refused) {
                        window.__VESSARO_SESSION__ = null;
                    }
                }
                window.dispatchEvent(new Event('vessaro-session'));
            } catch (ignored) {
                // The page goes without the change.
            }
        });
    });
})();
