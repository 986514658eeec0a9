// Host parsing: domains (through IDNA), IPv4 and IPv6 addresses, and opaque hosts.

#include <array>
#include <cstdint>
#include <utility>

#include "base/text.h"
#include "base/url.h"
#include "base/url_internal.h"

namespace vessaro {

namespace {

using url_internal::is_ascii_digit;
using url_internal::is_ascii_hex_digit;

constexpr int kEof = -1;

using Ipv6Address = std::array<uint16_t, 8>;

// Characters that can never appear in a host, because they would end it or change the
// meaning of the URL around it.
bool is_forbidden_host_code_point(unsigned char c) {
    switch (c) {
        case 0x00:
        case '\t':
        case '\n':
        case '\r':
        case ' ':
        case '#':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '@':
        case '[':
        case '\\':
        case ']':
        case '^':
        case '|':
            return true;
        default:
            return false;
    }
}

// Domains additionally exclude all C0 controls, "%" and DEL, which no DNS name carries.
bool is_forbidden_domain_code_point(unsigned char c) {
    return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// ---- IPv4 ----------------------------------------------------------------------------------

// Any value at or above 2^32 is out of range for every IPv4 part, so larger numbers are
// clamped here rather than overflowing.
constexpr uint64_t kIpv4NumberClamp = uint64_t{1} << 32;

// Parses one dot-separated IPv4 part: decimal, octal with a leading "0", or hexadecimal with
// a leading "0x". An empty part after the prefix counts as zero, as browsers have long done.
std::optional<uint64_t> parse_ipv4_number(std::string_view input) {
    if (input.empty()) {
        return std::nullopt;
    }
    unsigned radix = 10;
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        input.remove_prefix(1);
        radix = 8;
    }
    uint64_t value = 0;
    for (const char c : input) {
        unsigned digit = 0;
        if (radix == 16 && is_ascii_hex_digit(c)) {
            digit = static_cast<unsigned>(hex_digit_value(c));
        } else if (is_ascii_digit(c) && static_cast<unsigned>(c - '0') < radix) {
            digit = static_cast<unsigned>(c - '0');
        } else {
            return std::nullopt;
        }
        value = value * radix + digit;
        if (value > kIpv4NumberClamp) {
            value = kIpv4NumberClamp;
        }
    }
    return value;
}

// Whether the last label (ignoring one trailing dot) is numeric, which commits the host to
// being an IPv4 address: "example.0x1" must be a valid address or nothing.
bool ends_in_a_number(std::string_view input) {
    if (!input.empty() && input.back() == '.') {
        input.remove_suffix(1);
    }
    const size_t dot = input.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
    if (parse_ipv4_number(last).has_value()) {
        return true;
    }
    if (last.empty()) {
        return false;
    }
    for (const char c : last) {
        if (!is_ascii_digit(c)) {
            return false;
        }
    }
    return true;
}

// Parses one to four numeric parts; the last part fills all the bytes the others left, so
// "127.1" is 127.0.0.1 and "2130706433" is the same address.
std::optional<uint32_t> parse_ipv4(std::string_view input) {
    if (!input.empty() && input.back() == '.') {
        input.remove_suffix(1);
    }
    std::array<uint64_t, 4> numbers{};
    size_t count = 0;
    size_t start = 0;
    for (;;) {
        const size_t dot = input.find('.', start);
        const std::string_view part = input.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (count == numbers.size()) {
            return std::nullopt;
        }
        const std::optional<uint64_t> number = parse_ipv4_number(part);
        if (!number) {
            return std::nullopt;
        }
        numbers[count++] = *number;
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    for (size_t i = 0; i + 1 < count; ++i) {
        if (numbers[i] > 255) {
            return std::nullopt;
        }
    }
    const uint64_t last_limit = uint64_t{1} << (8 * (5 - count));
    if (numbers[count - 1] >= last_limit) {
        return std::nullopt;
    }
    uint64_t address = numbers[count - 1];
    for (size_t i = 0; i + 1 < count; ++i) {
        address += numbers[i] << (8 * (3 - i));
    }
    return static_cast<uint32_t>(address);
}

std::string serialize_ipv4(uint32_t address) {
    std::string output;
    for (int shift = 24; shift >= 0; shift -= 8) {
        output += std::to_string((address >> shift) & 0xFFu);
        if (shift != 0) {
            output.push_back('.');
        }
    }
    return output;
}

// ---- IPv6 ----------------------------------------------------------------------------------

// Parses the text between the brackets: eight hex pieces, one "::" run of zero pieces at
// most, and optionally a dotted IPv4 address in place of the last two pieces.
std::optional<Ipv6Address> parse_ipv6(std::string_view input) {
    Ipv6Address address{};
    size_t piece_index = 0;
    std::optional<size_t> compress;
    size_t pointer = 0;
    const auto at = [&input](size_t index) -> int {
        return index < input.size() ? static_cast<unsigned char>(input[index]) : kEof;
    };

    if (at(pointer) == ':') {
        if (at(pointer + 1) != ':') {
            return std::nullopt;
        }
        pointer += 2;
        ++piece_index;
        compress = piece_index;
    }
    while (at(pointer) != kEof) {
        if (piece_index == 8) {
            return std::nullopt;
        }
        if (at(pointer) == ':') {
            if (compress) {
                return std::nullopt;
            }
            ++pointer;
            ++piece_index;
            compress = piece_index;
            continue;
        }
        unsigned value = 0;
        size_t length = 0;
        while (length < 4 && is_ascii_hex_digit(at(pointer))) {
            value = value * 0x10 + static_cast<unsigned>(hex_digit_value(at(pointer)));
            ++pointer;
            ++length;
        }
        if (at(pointer) == '.') {
            if (length == 0) {
                return std::nullopt;
            }
            pointer -= length;
            if (piece_index > 6) {
                return std::nullopt;
            }
            int numbers_seen = 0;
            while (at(pointer) != kEof) {
                std::optional<unsigned> ipv4_piece;
                if (numbers_seen > 0) {
                    if (at(pointer) == '.' && numbers_seen < 4) {
                        ++pointer;
                    } else {
                        return std::nullopt;
                    }
                }
                if (!is_ascii_digit(at(pointer))) {
                    return std::nullopt;
                }
                while (is_ascii_digit(at(pointer))) {
                    const auto number = static_cast<unsigned>(at(pointer) - '0');
                    if (!ipv4_piece) {
                        ipv4_piece = number;
                    } else if (*ipv4_piece == 0) {
                        // Leading zeros would be read as octal elsewhere, so they are refused.
                        return std::nullopt;
                    } else {
                        ipv4_piece = *ipv4_piece * 10 + number;
                    }
                    if (*ipv4_piece > 255) {
                        return std::nullopt;
                    }
                    ++pointer;
                }
                address[piece_index] =
                    static_cast<uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) {
                    ++piece_index;
                }
            }
            if (numbers_seen != 4) {
                return std::nullopt;
            }
            break;
        }
        if (at(pointer) == ':') {
            ++pointer;
            if (at(pointer) == kEof) {
                return std::nullopt;
            }
        } else if (at(pointer) != kEof) {
            return std::nullopt;
        }
        address[piece_index] = static_cast<uint16_t>(value);
        ++piece_index;
    }
    if (compress) {
        // Move the pieces after the "::" to the end, leaving zeros in the gap.
        size_t swaps = piece_index - *compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[*compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        return std::nullopt;
    }
    return address;
}

// Serialises in the recommended canonical form: lowercase hex without leading zeros, and the
// first longest run of two or more zero pieces written as "::".
std::string serialize_ipv6(const Ipv6Address& address) {
    std::optional<size_t> compress;
    size_t longest = 1;
    for (size_t i = 0; i < address.size();) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < address.size() && address[end] == 0) {
            ++end;
        }
        if (end - i > longest) {
            longest = end - i;
            compress = i;
        }
        i = end;
    }
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string output;
    bool ignore_zero = false;
    for (size_t i = 0; i < address.size(); ++i) {
        if (ignore_zero && address[i] == 0) {
            continue;
        }
        ignore_zero = false;
        if (compress == i) {
            output += i == 0 ? "::" : ":";
            ignore_zero = true;
            continue;
        }
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const unsigned digit = (address[i] >> shift) & 0xFu;
            if (digit != 0 || started || shift == 0) {
                output.push_back(kHexDigits[digit]);
                started = true;
            }
        }
        if (i != 7) {
            output.push_back(':');
        }
    }
    return output;
}

// Hosts of non-special URLs are kept as written, with only unsafe bytes percent-encoded.
std::optional<std::string> parse_opaque_host(std::string_view input) {
    std::string output;
    output.reserve(input.size());
    for (const char c : input) {
        const auto byte = static_cast<unsigned char>(c);
        if (is_forbidden_host_code_point(byte)) {
            return std::nullopt;
        }
        url_internal::append_percent_encoded(output, byte, PercentEncodeSet::C0Control);
    }
    return output;
}

}  // namespace

namespace url_internal {

std::optional<std::string> parse_host(std::string_view input, bool is_special) {
    if (!input.empty() && input.front() == '[') {
        if (input.size() < 2 || input.back() != ']') {
            return std::nullopt;
        }
        const std::optional<Ipv6Address> address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) {
            return std::nullopt;
        }
        return "[" + serialize_ipv6(*address) + "]";
    }
    if (!is_special) {
        return parse_opaque_host(input);
    }
    if (input.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> ascii_domain = domain_to_ascii(percent_decode(input));
    if (!ascii_domain) {
        return std::nullopt;
    }
    for (const char c : *ascii_domain) {
        if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
    }
    if (ends_in_a_number(*ascii_domain)) {
        const std::optional<uint32_t> address = parse_ipv4(*ascii_domain);
        if (!address) {
            return std::nullopt;
        }
        return serialize_ipv4(*address);
    }
    return ascii_domain;
}

}  // namespace url_internal

}  // namespace vessaro
