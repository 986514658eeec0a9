// The page-dismiss probe, evaluated in the shell's script world: answers how many presses the
// tab watch script counted since the last probe, and starts counting again. Any failure
// answers 0.
(() => {
    'use strict';
    try {
        const count = window.__VESSARO_PAGEDOWN__;
        window.__VESSARO_PAGEDOWN__ = 0;
        return typeof count === 'number' && count > 0 ? count | 0 : 0;
    } catch (ignored) {
        return 0;
    }
})()
