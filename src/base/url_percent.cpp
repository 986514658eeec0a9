// Percent-encoding, percent-decoding and the UTF-8 handling the URL parser builds on.

#include <array>
#include <cstddef>

#include "base/text.h"
#include "base/url.h"
#include "base/url_internal.h"

namespace vessaro {

namespace {

// Set values must stay below this count, because append_percent_encoded uses them unchecked as row
// indexes. Adding a set means raising it together with the switch in is_in_set.
constexpr size_t kSetCount = 7;
constexpr char32_t kReplacementCharacter = 0xFFFD;

// Query, Path, Userinfo and Component nest, each asking the one before it, so a character added to
// Query also reaches the later ones and SpecialQuery. Fragment is listed on its own: it has the
// backquote, which Query lacks, but not '#'.
constexpr bool is_in_set(unsigned char byte, PercentEncodeSet set) {
    // Controls, DEL (0x7F) and non-ASCII bytes are settled here, so the cases below deal only with
    // printable ASCII.
    if (byte < 0x20 || byte > 0x7E) {
        return true;
    }
    switch (set) {
        case PercentEncodeSet::C0Control:
            return false;
        case PercentEncodeSet::Fragment:
            return byte == ' ' || byte == '"' || byte == '<' || byte == '>' || byte == '`';
        case PercentEncodeSet::Query:
            return byte == ' ' || byte == '"' || byte == '#' || byte == '<' || byte == '>';
        case PercentEncodeSet::SpecialQuery:
            return is_in_set(byte, PercentEncodeSet::Query) || byte == '\'';
        case PercentEncodeSet::Path:
            return is_in_set(byte, PercentEncodeSet::Query) || byte == '?' || byte == '^' ||
                   byte == '`' || byte == '{' || byte == '}';
        case PercentEncodeSet::Userinfo:
            // The range from '[' to '^' covers the two square brackets, the backslash and '^',
            // which Path already includes.
            return is_in_set(byte, PercentEncodeSet::Path) || byte == '/' || byte == ':' ||
                   byte == ';' || byte == '=' || byte == '@' || (byte >= '[' && byte <= '^') ||
                   byte == '|';
        case PercentEncodeSet::Component:
            // The range '$' to '&' brings in '%', which no other set contains. Component therefore
            // turns "%20" into "%2520", while the other sets leave existing escapes as they are.
            return is_in_set(byte, PercentEncodeSet::Userinfo) || (byte >= '$' && byte <= '&') ||
                   byte == '+' || byte == ',';
    }
    // Reached only for a value that is none of the enumerators; encoding is then the fallback.
    return true;
}

// The parser asks for set membership once per input byte, so the answers are precomputed.
using SetTable = std::array<std::array<bool, 256>, kSetCount>;

constexpr SetTable build_set_table() {
    SetTable table{};
    for (size_t set = 0; set < kSetCount; ++set) {
        for (size_t byte = 0; byte < 256; ++byte) {
            table[set][byte] =
                is_in_set(static_cast<unsigned char>(byte), static_cast<PercentEncodeSet>(set));
        }
    }
    return table;
}

constexpr SetTable kSetTable = build_set_table();

// `length` is the number of bytes consumed and is at least 1 even for ill-formed input, which is
// what makes the decoding loops below advance and end.
struct Utf8Sequence {
    size_t length;
    // U+FFFD when the sequence is ill-formed.
    char32_t code_point;
    bool valid;
};

// Reads the UTF-8 sequence that starts at `pos`. An ill-formed sequence spans its longest valid
// prefix (at least one byte), so the byte that broke it starts the next sequence, exactly as
// in the Encoding Standard's decoder.
Utf8Sequence read_utf8_sequence(std::string_view input, size_t pos) {
    // `pos` must be less than input.size(); the callers' loop conditions guarantee it.
    const auto lead = static_cast<unsigned char>(input[pos]);
    if (lead < 0x80) {
        return {1, lead, true};
    }
    size_t needed = 0;
    // These bounds apply to the next continuation byte. Only the first one can have a narrower
    // range, so the loop resets them after each accepted byte.
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    char32_t value = 0;
    // C0 and C1 are left out because they could only start overlong forms of ASCII; they end up in
    // the final else.
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        // E0 would otherwise allow overlong forms and ED the UTF-16 surrogates.
        lower = lead == 0xE0 ? 0xA0 : 0x80;
        upper = lead == 0xED ? 0x9F : 0xBF;
        needed = 2;
        value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        // F0 would otherwise allow overlong forms and F4 values past U+10FFFF.
        lower = lead == 0xF0 ? 0x90 : 0x80;
        upper = lead == 0xF4 ? 0x8F : 0xBF;
        needed = 3;
        value = lead & 0x07u;
    } else {
        return {1, kReplacementCharacter, false};
    }
    size_t length = 1;
    for (size_t i = 0; i < needed; ++i) {
        // Input that stops midway gives one replacement for the whole prefix: E2 82 at the end
        // returns length 2.
        if (pos + length >= input.size()) {
            return {length, kReplacementCharacter, false};
        }
        const auto byte = static_cast<unsigned char>(input[pos + length]);
        // The offending byte is not counted. In E2 82 41 the first two bytes become one U+FFFD and
        // 'A' is read next; in ED A0 80 the A0 is above 9F, so three replacements result.
        if (byte < lower || byte > upper) {
            return {length, kReplacementCharacter, false};
        }
        lower = 0x80;
        upper = 0xBF;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (byte & 0x3Fu);
        ++length;
    }
    return {length, value, true};
}

}  // namespace

std::string utf8_percent_encode(std::string_view input, PercentEncodeSet set) {
    // Repairing first means a stray byte such as FF comes out as "%EF%BF%BD", not as "%FF".
    const std::string text = url_internal::sanitize_utf8(input);
    std::string output;
    output.reserve(text.size());
    for (const char c : text) {
        url_internal::append_percent_encoded(output, static_cast<unsigned char>(c), set);
    }
    return output;
}

// Decodes in a single pass, so "%2541" gives "%41". Malformed escapes such as "%4" or "%zz" are
// copied unchanged, and the result can hold arbitrary bytes, including NUL and ill-formed UTF-8.
std::string percent_decode(std::string_view input) {
    std::string output;
    output.reserve(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        if (input[i] == '%' && i + 2 < input.size() && hex_digit_value(input[i + 1]) >= 0 &&
            hex_digit_value(input[i + 2]) >= 0) {
            output.push_back(static_cast<char>(hex_digit_value(input[i + 1]) * 16 +
                                               hex_digit_value(input[i + 2])));
            i += 2;
        } else {
            output.push_back(input[i]);
        }
    }
    return output;
}

namespace url_internal {

std::string sanitize_utf8(std::string_view input) {
    std::string output;
    // Only a starting size: one bad byte grows into the three bytes of U+FFFD.
    output.reserve(input.size());
    size_t pos = 0;
    while (pos < input.size()) {
        const Utf8Sequence sequence = read_utf8_sequence(input, pos);
        if (sequence.valid) {
            output.append(input.substr(pos, sequence.length));
        } else {
            output.append("\xEF\xBF\xBD");
        }
        pos += sequence.length;
    }
    return output;
}

std::u32string decode_utf8(std::string_view input) {
    std::u32string output;
    output.reserve(input.size());
    size_t pos = 0;
    while (pos < input.size()) {
        const Utf8Sequence sequence = read_utf8_sequence(input, pos);
        output.push_back(sequence.code_point);
        pos += sequence.length;
    }
    return output;
}

void append_percent_encoded(std::string& output, unsigned char byte, PercentEncodeSet set) {
    if (!kSetTable[static_cast<size_t>(set)][byte]) {
        output.push_back(static_cast<char>(byte));
        return;
    }
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    output.push_back('%');
    // The high four bits come first, so 0x2F becomes "%2F".
    output.push_back(kHexDigits[byte >> 4]);
    output.push_back(kHexDigits[byte & 0x0F]);
}

}  // namespace url_internal

}  // namespace vessaro
