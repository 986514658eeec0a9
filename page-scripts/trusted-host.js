// The trusted-host rule as the pages apply it; the same rule as the shell's own copy in
// src/tabs/host_rules.cpp. The shell writes its configured service domain and loopback setting
// over the placeholders. Only plain comparisons and indexing are used: a page can replace
// String.prototype methods, and this test guards what the service's pages are given.
(host) => {
    'use strict';
    const domain = "__VESSARO_SERVICE_DOMAIN__";
    const trustLoopback = __VESSARO_TRUST_LOOPBACK__;
    if (typeof host !== 'string' || host.length === 0) {
        return false;
    }
    if (trustLoopback && (host === 'localhost' || host === '127.0.0.1')) {
        return true;
    }
    if (domain.length === 0) {
        return false;
    }
    if (host === domain) {
        return true;
    }
    const offset = host.length - domain.length;
    if (offset < 2 || host[offset - 1] !== '.') {
        return false;
    }
    for (let i = 0; i < domain.length; i += 1) {
        if (host[offset + i] !== domain[i]) {
            return false;
        }
    }
    return true;
}
