#pragma once

// Rules about host names that decide what a page is given: trust for the service's own pages,
// and which sites get the engine's own user agent. Hosts are compared in the serialised form
// the URL parser gives (lower-case ASCII).

#include <string>
#include <string_view>
#include <vector>

namespace vessaro::tabs {

// Whether `host` equals `domain` or ends with "." + `domain` (a longer host only).
bool host_is_or_under(std::string_view host, std::string_view domain);

// `host` without every leading "www." ("www.www.a.com" gives "a.com").
std::string_view strip_www(std::string_view host);

// The trusted-host rule: the service's domain and its subdomains, plus "localhost" and
// "127.0.0.1" when the development setting admits loopback hosts. An empty host is never
// trusted. Pages apply the same rule through page-scripts/trusted-host.js, which gets the
// domain and the setting from this program's configuration (see trusted_host_function).
bool is_trusted_host(std::string_view host);
bool is_trusted_host(std::string_view host, std::string_view service_domain, bool trust_loopback);

// A host of one of the listed streaming sites (after removing leading "www."), in list order.
bool is_streaming_host(std::string_view host, const std::vector<std::string>& sites);

// A host of Google's document editor or file-storage service (compared after removing
// leading "www."), from the configured editor hosts.
bool is_google_editor_host(std::string_view host);

}  // namespace vessaro::tabs
