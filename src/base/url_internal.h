#pragma once

// Pieces shared by the URL parser's source files; not for use outside them.

#include <optional>
#include <string>
#include <string_view>

#include "base/url.h"

namespace vessaro::url_internal {

inline bool is_ascii_alpha(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool is_ascii_digit(int c) {
    return c >= '0' && c <= '9';
}
inline bool is_ascii_alphanumeric(int c) {
    return is_ascii_alpha(c) || is_ascii_digit(c);
}
inline bool is_ascii_hex_digit(int c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Returns `input` with every ill-formed UTF-8 sequence replaced by U+FFFD, in the way the
// Encoding Standard's UTF-8 decoder does (one replacement per maximal invalid subpart).
std::string sanitize_utf8(std::string_view input);

// Decodes UTF-8 into code points, reading ill-formed sequences as U+FFFD like `sanitize_utf8`.
std::u32string decode_utf8(std::string_view input);

// Appends `byte` to `output`, as "%XX" when it belongs to `set`. Bytes of 0x80 and above are
// in every set, so feeding valid UTF-8 byte by byte encodes whole characters.
void append_percent_encoded(std::string& output, unsigned char byte, PercentEncodeSet set);

// Parses a host as it appears in a URL's authority and returns its serialisation, or nothing
// when it is invalid. Special URLs get domains (through IDNA) and IPv4 addresses; other URLs get
// opaque hosts. Both get IPv6 addresses in brackets. `input` must be valid UTF-8.
std::optional<std::string> parse_host(std::string_view input, bool is_special);

}  // namespace vessaro::url_internal
