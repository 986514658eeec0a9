#include "tabs/host_rules.h"

#include "base/config.h"

namespace vessaro::tabs {

bool host_is_or_under(std::string_view host, std::string_view domain) {
    if (domain.empty()) {
        return false;
    }
    if (host == domain) {
        return true;
    }
    // With "example.com", "mail.example.com" passes because a dot precedes the suffix, and
    // "badexample.com" fails on its "d". The size test keeps the index in range and refuses
    // ".example.com", whose first label is empty.
    return host.size() > domain.size() + 1 && host.ends_with(domain) &&
           host[host.size() - domain.size() - 1] == '.';
}

std::string_view strip_www(std::string_view host) {
    while (host.starts_with("www.")) {
        host.remove_prefix(4);
    }
    return host;
}

bool is_trusted_url(const Url& url, std::string_view service_domain, bool trust_loopback) {
    const std::string_view scheme = url.scheme();
    const std::string host = url.hostname();
    if (host.empty()) {
        return false;
    }
    // Loopback hosts are matched exactly and accepted on any port, before the stricter test below.
    if (trust_loopback && (scheme == "http" || scheme == "https") &&
        (host == "localhost" || host == "127.0.0.1")) {
        return true;
    }
    // The parser drops a port that is the scheme's default, so any port left is another one.
    return scheme == "https" && !url.port() && host_is_or_under(host, service_domain);
}

bool is_trusted_url(const Url& url) {
    return is_trusted_url(url, config().service_domain, config().trust_loopback_hosts);
}

bool is_streaming_host(std::string_view host, const std::vector<std::string>& sites) {
    const std::string_view bare = strip_www(host);
    for (const auto& site : sites) {
        if (host_is_or_under(bare, site)) {
            return true;
        }
    }
    return false;
}

bool is_google_editor_host(std::string_view host) {
    const std::string_view bare = strip_www(host);
    for (const auto& editor : config().google_editor_hosts) {
        if (host_is_or_under(bare, editor)) {
            return true;
        }
    }
    return false;
}

}  // namespace vessaro::tabs
