// The trusted-host rule as the pages apply it to a location (`window.location`, or anything with
// the same `protocol`, `hostname` and `port` strings); the same rule as the shell's own copy in
// src/tabs/host_rules.cpp, held to the same answers by the cases in tests/data/trusted_hosts.json.
// Trusted: `https:` on the default port with the service's domain or a subdomain of it as host;
// when the development setting admits loopback hosts, also `http:` or `https:` on any port with
// the host "localhost" or "127.0.0.1". The shell writes its configured service domain and
// loopback setting over the placeholders. Only plain comparisons and indexing are used: a page
// can replace String.prototype methods, and this test guards what the service's pages are given.
(place) => {
    'use strict';
    const domain = "__VESSARO_SERVICE_DOMAIN__";
    const trustLoopback = __VESSARO_TRUST_LOOPBACK__;
    if (typeof place !== 'object' || place === null) {
        return false;
    }
    const protocol = place.protocol;
    const host = place.hostname;
    const port = place.port;
    if (typeof protocol !== 'string' || typeof host !== 'string' || typeof port !== 'string' ||
        host.length === 0) {
        return false;
    }
    if (trustLoopback && (protocol === 'http:' || protocol === 'https:') &&
        (host === 'localhost' || host === '127.0.0.1')) {
        return true;
    }
    // A location's port is empty on the scheme's default port.
    if (protocol !== 'https:' || port !== '' || domain.length === 0) {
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
