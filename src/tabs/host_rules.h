#pragma once

// Rules about host names that decide what a page is given: trust for the service's own pages,
// and which sites get the engine's own user agent. Hosts are compared in the serialised form
// the URL parser gives (lower-case ASCII).

#include <string>
#include <string_view>
#include <vector>

#include "base/url.h"

namespace vessaro::tabs {

// Whether `host` equals `domain` or ends with "." + `domain` (a longer host only).
bool host_is_or_under(std::string_view host, std::string_view domain);

// `host` without every leading "www." ("www.www.a.com" gives "a.com").
std::string_view strip_www(std::string_view host);

// The trusted-host rule, which decides whether a document is the service's own: an `https:`
// URL on the default port whose host is the service's domain or a subdomain of it; and, when
// the development setting admits loopback hosts, an `http:` or `https:` URL on any port whose
// host is exactly "localhost" or "127.0.0.1". Nothing else (other schemes, explicit ports on
// the service's hosts, the rest of 127/8, [::1], an empty domain) is trusted. Pages apply the
// same rule to their location through page-scripts/trusted-host.js, which gets the domain and
// the setting from this program's configuration (see trusted_host_function); the table of cases
// in tests/data/trusted_hosts.json holds the two copies (and the chrome's) to the same answers.
bool is_trusted_url(const Url& url);
bool is_trusted_url(const Url& url, std::string_view service_domain, bool trust_loopback);

// A host of one of the listed streaming sites (after removing leading "www."), in list order.
bool is_streaming_host(std::string_view host, const std::vector<std::string>& sites);

// A host of Google's document editor or file-storage service (compared after removing
// leading "www."), from the configured editor hosts.
bool is_google_editor_host(std::string_view host);

}  // namespace vessaro::tabs
