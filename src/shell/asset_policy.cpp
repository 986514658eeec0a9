#include "shell/asset_policy.h"

#include <algorithm>

namespace vessaro::shell {

namespace {

constexpr std::string_view kHttp = "http://";

// "http://" followed by a lower-case host (name, IPv4 or bracketed IPv6) and an optional port:
// nothing that could end the directive or the policy.
bool is_plain_http_origin(std::string_view origin) {
    if (!origin.starts_with(kHttp) || origin.size() == kHttp.size() || origin.size() > 300) {
        return false;
    }
    const std::string_view rest = origin.substr(kHttp.size());
    return std::all_of(rest.begin(), rest.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == ':' || c == '[' || c == ']';
    });
}

}  // namespace

std::string asset_content_security_policy(std::string_view service_origin) {
    std::string connect = "connect-src 'self' https: wss:";
    if (is_plain_http_origin(service_origin)) {
        connect += ' ';
        connect += service_origin;
    }
    return "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
           "img-src 'self' data: blob:; font-src 'self' data:; " +
           connect +
           "; media-src 'self' data: blob:; worker-src 'self'; "
           "frame-src 'none'; child-src 'none'; object-src 'none'; base-uri 'none'; "
           "form-action 'none'; frame-ancestors 'none'";
}

}  // namespace vessaro::shell
