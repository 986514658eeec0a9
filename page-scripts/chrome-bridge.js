// The bridge between a chrome page and the native shell. The shell installs it at document
// start in chrome web views only (never in tab pages), right after the line that defines
// __VESSARO_SHELL_CONFIG__ for this web view.
//
// Requests go to the native side as one JSON text each and come back as one JSON text
// {"ok": value} or {"err": message}; a failed request rejects with the message string.
// Events come from the native side in batches through __VESSARO_BRIDGE_DISPATCH__. Events for
// a name nobody listens to yet are kept (up to a bound) and handed to the first listener, so
// that events sent while the page is still starting are not lost.
'use strict';
(() => {
    const handlers = window.webkit && window.webkit.messageHandlers;
    const port = handlers && handlers.vessaro;
    if (!port || typeof __VESSARO_SHELL_CONFIG__ !== 'object') {
        return;
    }
    const config = __VESSARO_SHELL_CONFIG__;
    const MAX_KEPT_EVENTS = 5000;

    const listeners = new Map();
    const kept = [];

    function send(kind, name, args) {
        const message = JSON.stringify({ kind, name, args: args === undefined ? {} : args });
        return port.postMessage(message).then((text) => {
            const reply = JSON.parse(text);
            if (Object.prototype.hasOwnProperty.call(reply, 'err')) {
                throw reply.err;
            }
            return reply.ok;
        });
    }

    function deliver(name, payload) {
        const set = listeners.get(name);
        if (!set || set.size === 0) {
            kept.push([name, payload]);
            if (kept.length > MAX_KEPT_EVENTS) {
                kept.shift();
            }
            return;
        }
        for (const callback of Array.from(set)) {
            try {
                callback({ event: name, payload });
            } catch (error) {
                console.error('listener for ' + name + ' failed', error);
            }
        }
    }

    function listen(name, callback) {
        let set = listeners.get(name);
        if (!set) {
            set = new Set();
            listeners.set(name, set);
        }
        set.add(callback);
        // Hand over what arrived before anyone listened, in arrival order.
        if (set.size === 1 && kept.some((entry) => entry[0] === name)) {
            const backlog = [];
            for (let i = 0; i < kept.length; ) {
                if (kept[i][0] === name) {
                    backlog.push(kept[i][1]);
                    kept.splice(i, 1);
                } else {
                    i += 1;
                }
            }
            for (const payload of backlog) {
                deliver(name, payload);
            }
        }
        return () => {
            set.delete(callback);
        };
    }

    function dispatch(batch) {
        for (const entry of batch) {
            deliver(entry[0], entry[1]);
        }
    }

    // Elements marked with data-drag-region move the window; a double click toggles maximise.
    window.addEventListener('mousedown', (event) => {
        if (event.button !== 0 || !(event.target instanceof Element)) {
            return;
        }
        const region = event.target.closest('[data-drag-region]');
        if (!region || event.target.closest('button, input, a, [role="tab"]') !== null) {
            return;
        }
        event.preventDefault();
        send('shell', event.detail === 2 ? 'window.toggle_maximize' : 'window.start_drag', {}).catch(
            () => {},
        );
    }, true);

    const bridge = Object.freeze({
        label: String(config.label),
        invoke: (name, args) => send('invoke', name, args),
        shell: (name, args) => send('shell', name, args),
        listen,
    });
    const fixed = { enumerable: false, writable: false, configurable: false };
    Object.defineProperty(window, '__VESSARO_SHELL__', Object.assign({ value: bridge }, fixed));
    Object.defineProperty(window, '__VESSARO_BRIDGE_DISPATCH__', Object.assign({ value: dispatch }, fixed));

    send('ready', '', {}).catch(() => {});
})();
