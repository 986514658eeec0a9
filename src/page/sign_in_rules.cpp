/*
 * Decides whether a sign-in request may go ahead and writes the script that returns its result.
 * sign_in_refusal derives the accepted prefix from the configuration, tests the URL as text and
 * then as parsed, and tests the scheme last; the first failure supplies the message. The functions
 * share no state beyond the constant scheme table.
 */
#include "page/sign_in_rules.h"

#include <algorithm>
#include <array>

#include "base/json.h"
#include "base/url.h"

namespace vessaro::page {

namespace {

// Schemes with a meaning of their own in the engine, the browser or the desktop: a sign-in
// never ends at one of them.
// clang-format off
constexpr std::array<std::string_view, 36> kReservedSchemes = {
    "about", "blob", "chrome", "chrome-extension", "data", "file", "filesystem", "ftp", "ftps",
    "geo", "http", "https", "im", "inspector-resource", "intent", "irc", "javascript", "ldap",
    "magnet", "mailto", "mms", "news", "nntp", "resource", "sftp", "sip", "sms", "ssh", "tel",
    "urn", "vessaro", "view-source", "webkit", "webkit-pdfjs-viewer", "ws", "wss",
};
// clang-format on

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::string accepted_sign_in_prefix(const Config& config) {
    auto endpoint = Url::parse(config.google_auth_endpoint);
    if (!endpoint || (endpoint->scheme() != "http" && endpoint->scheme() != "https")) {
        return {};
    }
    // The slash closes the host name: without it, a prefix ending in "google.com" would also match
    // a longer host that goes on with "google.com.".
    return endpoint->origin() + "/";
}

bool is_custom_scheme(std::string_view scheme) {
    // The empty test must come first, since front() is undefined on an empty view.
    if (scheme.empty() || scheme.size() > kMaxSchemeBytes || !is_alpha(scheme.front())) {
        return false;
    }
    const bool syntax = std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    });
    if (!syntax) {
        return false;
    }
    // The reserved table is in lower case, so "HTTPS" is lowered before the search, found as
    // "https" and refused.
    std::string lowered(scheme);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), lower);
    return std::find(kReservedSchemes.begin(), kReservedSchemes.end(), lowered) ==
           kReservedSchemes.end();
}

std::optional<std::string> sign_in_refusal(const Config& config, std::string_view auth_url,
                                           std::string_view scheme) {
    const std::string prefix = accepted_sign_in_prefix(config);
    // Every text starts with an empty prefix, so this case has to be refused before starts_with is
    // asked.
    if (prefix.empty()) {
        return "sign-in is not configured: the authorisation endpoint is not an http(s) URL";
    }
    bool accepted = auth_url.size() <= kMaxAuthUrlBytes && auth_url.starts_with(prefix);
    if (accepted) {
        // The text test alone would let through what the engine reads differently.
        auto parsed = Url::parse(auth_url);
        accepted = parsed && parsed->origin() + "/" == prefix;
    }
    if (!accepted) {
        return "the authorisation URL does not begin with " + prefix;
    }
    if (!is_custom_scheme(scheme)) {
        return "the callback scheme is not a custom URL scheme";
    }
    return std::nullopt;
}

std::string js_string_literal(std::string_view text) {
    // The JSON text already brings the surrounding quotes and the escapes for quotes and
    // backslashes. The loop adds only what JSON allows bare.
    const std::string json = to_json_text(Json(std::string(text)));
    std::string literal;
    literal.reserve(json.size() + 16);
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '<') {
            // An escaped "<" keeps a "</script>" in the text from closing a script element.
            literal += "\\u003c";
        } else if (c == '\xE2' && i + 2 < json.size() && json[i + 1] == '\x80' &&
                   (json[i + 2] == '\xA8' || json[i + 2] == '\xA9')) {
            // In UTF-8, U+2028 is E2 80 A8 and U+2029 is E2 80 A9. Two bytes are skipped here and
            // the loop's own step takes the third.
            literal += json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            literal += c;
        }
    }
    return literal;
}

std::string sign_in_result_script(const std::optional<std::string>& callback_url) {
    const std::string argument = callback_url ? js_string_literal(*callback_url) : "null";
    // The test before the call makes the script do nothing in a document without the bridge, where
    // calling result would throw.
    return "window.__VESSARO_OAUTH__ && window.__VESSARO_OAUTH__.result(" + argument + ");";
}

}  // namespace vessaro::page
