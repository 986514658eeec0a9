#pragma once

// Small text rules shared by the parsers: white space, hexadecimal digits and UTF-8
// well-formedness.
// Everything here is allocation-free and async-signal-safe.

#include <cstddef>
#include <string_view>

namespace vessaro {

// ASCII white space as C's isspace knows it: space, tab, line feed, carriage return, form feed
// and vertical tab.
inline constexpr std::string_view kAsciiWhiteSpace = " \t\n\r\f\v";

// `text` without the ASCII white space at either end.
constexpr std::string_view trim_white_space(std::string_view text) noexcept {
    const size_t begin = text.find_first_not_of(kAsciiWhiteSpace);
    if (begin == std::string_view::npos) {
        return {};
    }
    const size_t end = text.find_last_not_of(kAsciiWhiteSpace);
    return text.substr(begin, end - begin + 1);
}

// Whether `text` is empty or all ASCII white space.
constexpr bool is_blank(std::string_view text) noexcept {
    return trim_white_space(text).empty();
}

// The value of an ASCII hexadecimal digit, or -1 for any other character.
constexpr int hex_digit_value(char32_t c) noexcept {
    if (c >= '0' && c <= '9') {
        return static_cast<int>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<int>(c - 'a') + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<int>(c - 'A') + 10;
    }
    return -1;
}

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0 when it is
// ill-formed (a stray continuation byte, an overlong form, a surrogate, a value past U+10FFFF
// or a sequence cut short) or `text` is empty.
constexpr size_t utf8_sequence_length(std::string_view text) noexcept {
    if (text.empty()) {
        return 0;
    }
    const auto byte = [text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// Whether all of `text` is well-formed UTF-8.
constexpr bool is_valid_utf8(std::string_view text) noexcept {
    while (!text.empty()) {
        const size_t length = utf8_sequence_length(text);
        if (length == 0) {
            return false;
        }
        text.remove_prefix(length);
    }
    return true;
}

// The longest prefix of `text` of at most `max_bytes` bytes that does not end inside a UTF-8
// sequence (for text that is UTF-8; other bytes are cut anywhere).
constexpr std::string_view cut_utf8(std::string_view text, size_t max_bytes) noexcept {
    if (text.size() <= max_bytes) {
        return text;
    }
    size_t end = max_bytes;
    // Back over continuation bytes to the start of the sequence that would be cut.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

}  // namespace vessaro
