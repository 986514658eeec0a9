/*
 * Builds two texts for the chrome's web views: the content security policy and the script line
 * that carries the configuration. The `Config` overload of the policy picks three candidate
 * origins, cutting the token endpoint down with `url_origin`, and hands them to the list overload.
 * That one puts each through the loopback check, whose strict match keeps a configured string from
 * adding a directive of its own. Nothing here keeps state between calls.
 */
#include "shell/asset_policy.h"

#include <algorithm>

#include "base/json.h"
#include "base/url.h"

namespace vessaro::shell {

namespace {

constexpr std::string_view kHttp = "http://";

bool is_digits(std::string_view text) {
    // Five digits hold the largest port, 65535. Empty text fails, so "localhost:" with nothing
    // after the colon is refused.
    return !text.empty() && text.size() <= 5 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A dotted IPv4 address of four decimal parts whose first part is 127.
bool is_loopback_ipv4(std::string_view host) {
    int parts = 0;
    while (!host.empty()) {
        const size_t dot = host.find('.');
        const std::string_view part = host.substr(0, dot);
        // The length and digit tests come before `std::stoi`, which throws on text that is not a
        // number.
        if (part.empty() || part.size() > 3 || !is_digits(part) ||
            std::stoi(std::string(part)) > 255 || (parts == 0 && part != "127")) {
            return false;
        }
        ++parts;
        if (dot == std::string_view::npos) {
            break;
        }
        host.remove_prefix(dot + 1);
        // Without this, the trailing dot of "127.0.0.1." would go unnoticed, since four parts have
        // been counted by then.
        if (host.empty()) {
            return false;
        }
    }
    return parts == 4;
}

// "http://" followed by a loopback host and an optional port: nothing that could end the
// directive or the policy, and nothing that reaches beyond this machine.
bool is_plain_http_loopback_origin(std::string_view origin) {
    if (!origin.starts_with(kHttp) || origin.size() > 300) {
        return false;
    }
    std::string_view host = origin.substr(kHttp.size());
    std::string_view port;
    const size_t colon = host.rfind(':');
    // A colon with a bracket after it belongs to the IPv6 address: "[::1]" has no port, while
    // "[::1]:8080" splits into "[::1]" and "8080".
    if (colon != std::string_view::npos && host.find(']', colon) == std::string_view::npos) {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
        if (!is_digits(port)) {
            return false;
        }
    }
    return host == "localhost" || host == "[::1]" || is_loopback_ipv4(host);
}

}  // namespace

std::string asset_content_security_policy(const std::vector<std::string>& plain_http_origins) {
    std::string connect = "connect-src 'self' https: wss:";
    // Views into `plain_http_origins`, which outlives them; they serve to skip repeats.
    std::vector<std::string_view> named;
    for (const std::string& origin : plain_http_origins) {
        if (is_plain_http_loopback_origin(origin) &&
            std::find(named.begin(), named.end(), origin) == named.end()) {
            named.push_back(origin);
            connect += ' ';
            connect += origin;
        }
    }
    return "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
           "img-src 'self' data: blob:; font-src 'self' data:; " +
           connect +
           "; media-src 'self' data: blob:; worker-src 'self'; "
           "frame-src 'none'; child-src 'none'; object-src 'none'; base-uri 'none'; "
           "form-action 'none'; frame-ancestors 'none'";
}

std::string asset_content_security_policy(const Config& config) {
    // The first two go in as configured, so one with a path adds nothing: a trailing slash makes
    // the port "8080/", which is not all digits.
    return asset_content_security_policy({config.service_origin, config.account_emulator_origin,
                                          url_origin(config.google_token_endpoint)});
}

std::string shell_config_line(const std::string& label, const Config& config,
                              std::optional<bool> composited) {
    Json line = Json::object();
    line["label"] = label;
    line["serviceOrigin"] = config.service_origin;
    line["serviceDomain"] = config.service_domain;
    line["trustLoopbackHosts"] = config.trust_loopback_hosts;
    const AccountServiceConfig& account = config.account_service;
    Json account_line = Json::object();
    account_line["apiKey"] = account.api_key;
    account_line["authDomain"] = account.auth_domain;
    account_line["projectId"] = account.project_id;
    account_line["storageBucket"] = account.storage_bucket;
    account_line["messagingSenderId"] = account.messaging_sender_id;
    account_line["appId"] = account.app_id;
    line["account"] = std::move(account_line);
    line["googleClientId"] = config.google_client_id;
    line["googleAuthEndpoint"] = config.google_auth_endpoint;
    line["googleTokenEndpoint"] = config.google_token_endpoint;
    line["emulatorOrigin"] = config.account_emulator_origin;
    // When unset, the key is left out of the object, so the page reads `undefined` and not
    // `false`.
    if (composited) {
        line["composited"] = *composited;
    }
    return "var __VESSARO_SHELL_CONFIG__ = Object.freeze(" + to_json_text(line) + ");\n";
}

std::string url_origin(std::string_view url) {
    auto parsed = Url::parse(url);
    if (!parsed || (parsed->scheme() != "http" && parsed->scheme() != "https")) {
        return {};
    }
    return parsed->origin();
}

}  // namespace vessaro::shell
