#pragma once

// The rules of sign-in requests, pure text work: which authorisation URLs and callback schemes
// are accepted, and the script that hands a tab its result.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/config.h"

namespace vessaro::page {

// Longer authorisation URLs and schemes are refused; a longer callback URL is delivered as
// nothing.
inline constexpr size_t kMaxAuthUrlBytes = 16 * 1024;
inline constexpr size_t kMaxSchemeBytes = 256;
inline constexpr size_t kMaxCallbackUrlBytes = 64 * 1024;
// How long a sign-in window stays open without an answer.
inline constexpr std::chrono::seconds kSignInTimeLimit{180};

// The origin of the configuration's Google authorisation endpoint followed by "/" (release:
// "https://accounts.google.com/"); empty, so that nothing is accepted, when the endpoint is not
// an http(s) URL.
std::string accepted_sign_in_prefix(const Config& config);

// Whether `scheme` can end a sign-in: valid scheme syntax (a letter, then letters, digits, "+",
// "-" or "."), at most kMaxSchemeBytes, and none of the schemes the engine or the browser gives
// a meaning of its own (web, file, script, data, mail and the like), in any case.
bool is_custom_scheme(std::string_view scheme);

// Why a sign-in request is refused, in words the requester may see (never quoting its URL), or
// nothing when it is accepted: its authorisation URL must begin with the accepted prefix (and
// parse as a URL of that origin), and its scheme must be a custom scheme.
std::optional<std::string> sign_in_refusal(const Config& config, std::string_view auth_url,
                                           std::string_view scheme);

// `text` as a JavaScript string literal that is also safe inside an HTML script element: JSON
// string syntax with U+2028, U+2029 and "<" escaped (and bytes that are not UTF-8 replaced).
std::string js_string_literal(std::string_view text);

// The script that hands a tab's sign-in bridge its result: the callback URL, or null.
std::string sign_in_result_script(const std::optional<std::string>& callback_url);

}  // namespace vessaro::page
