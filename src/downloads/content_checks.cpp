/*
 * Guesses what a file is from its opening bytes by comparing them with two fixed tables, one
 * giving extensions and one giving programs and scripts. Both lookups use the same prefix
 * comparison and take the first row that matches. Extension sniffing falls back to text rules when
 * no binary signature fits, and those rules depend on the head having been cut to kHeadBytes
 * first. No state changes between calls.
 */
#include "downloads/content_checks.h"

#include <unicode/uchar.h>

#include <array>
#include <initializer_list>
#include <string>

#include "base/text.h"

namespace vessaro::downloads {

namespace {

// A byte pattern; `any` marks positions that match every byte.
struct Signature {
    // An initializer_list only refers to its elements. They last as long as the static table
    // because the rows are initialised in place there.
    std::initializer_list<int> bytes;
    std::string_view result;
};

// Lies outside the range 0 to 255, so it cannot be confused with a real byte value.
constexpr int any = -1;

bool matches(std::span<const uint8_t> head, std::initializer_list<int> bytes) {
    // A head shorter than the pattern never matches, which also keeps head[i] in range and makes
    // an empty file match nothing.
    if (head.size() < bytes.size()) {
        return false;
    }
    size_t i = 0;
    for (const int b : bytes) {
        if (b != any && head[i] != static_cast<uint8_t>(b)) {
            return false;
        }
        ++i;
    }
    return true;
}

// The text rules: leading white space dropped, ASCII letters lower-cased.
std::optional<std::string_view> sniff_text(std::span<const uint8_t> head) {
    // Holds the lower-cased copy and is filled without a bounds check, so `head` must not exceed
    // kHeadBytes; sniff_extension trims it before calling.
    std::array<char, kHeadBytes> buffer{};
    const std::string_view raw(reinterpret_cast<const char*>(head.data()), head.size());
    std::string_view rest = raw;
    while (!rest.empty()) {
        const size_t length = utf8_sequence_length(rest);
        // With no usable sequence length, skipping stops and the prefixes are tested from this
        // byte on.
        if (length == 0) {
            break;
        }
        char32_t c = static_cast<unsigned char>(rest[0]);
        // Only the code point's value is needed for the property lookup. For example, C2 A0 gives
        // 0x02 << 6 | 0x20 = 0xA0, the no-break space, which is skipped.
        if (length == 2) {
            c = (c & 0x1Fu) << 6 | (static_cast<unsigned char>(rest[1]) & 0x3Fu);
        } else if (length == 3) {
            c = (c & 0x0Fu) << 12 | (static_cast<unsigned char>(rest[1]) & 0x3Fu) << 6 |
                (static_cast<unsigned char>(rest[2]) & 0x3Fu);
        } else if (length == 4) {
            break;  // No white space lies outside the basic plane.
        }
        if (!u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE)) {
            break;
        }
        rest.remove_prefix(length);
    }
    size_t size = 0;
    for (const char c : rest) {
        buffer[size++] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const std::string_view text(buffer.data(), size);
    if (text.starts_with("<!doctype html") || text.starts_with("<html")) {
        return "html";
    }
    if (text.starts_with("<?xml")) {
        // "<svg" may come after a declaration, comments or a doctype, so the rest of the head is
        // searched; beyond the first 512 bytes it goes unseen and the answer is "xml".
        return text.find("<svg") != std::string_view::npos ? "svg" : "xml";
    }
    if (text.starts_with("{") || text.starts_with("[")) {
        // The opening bracket alone decides; the text is not parsed.
        return "json";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string_view> sniff_extension(std::span<const uint8_t> head) {
    // Required by sniff_text, whose buffer has exactly this size.
    head = head.first(std::min(head.size(), kHeadBytes));
    static const Signature signatures[] = {
        {{'%', 'P', 'D', 'F', '-'}, "pdf"},
        {{0x89, 0x50, 0x4E, 0x47}, "png"},
        {{0xFF, 0xD8, 0xFF}, "jpg"},
        {{'G', 'I', 'F', '8', '7', 'a'}, "gif"},
        {{'G', 'I', 'F', '8', '9', 'a'}, "gif"},
        {{'R', 'I', 'F', 'F', any, any, any, any, 'W', 'E', 'B', 'P'}, "webp"},
        {{0x50, 0x4B, 0x03, 0x04}, "zip"},
        {{'%', '!', 'P', 'S'}, "ps"},
        {{0x1F, 0x8B}, "gz"},
        {{'I', 'D', '3'}, "mp3"},
        {{0xFF, 0xFB}, "mp3"},
        {{'O', 'g', 'g', 'S'}, "ogg"},
    };
    for (const Signature& signature : signatures) {
        if (matches(head, signature.bytes)) {
            return signature.result;
        }
    }
    return sniff_text(head);
}

std::optional<Detection> detect_executable(std::span<const uint8_t> head) {
    struct Rule {
        std::initializer_list<int> bytes;
        Detection detection;
    };
    // A row needs at most four bytes, so the head is not trimmed here. Labels are string literals,
    // so the returned copy stays valid.
    static const Rule rules[] = {
        {{'M', 'Z'}, {"Windows executable (PE/EXE/DLL)", 95}},
        {{0x7F, 'E', 'L', 'F'}, {"Linux/Unix executable (ELF)", 95}},
        {{0xCE, 0xFA, 0xED, 0xFE}, {"macOS executable (Mach-O 32-bit)", 95}},
        {{0xCF, 0xFA, 0xED, 0xFE}, {"macOS executable (Mach-O 64-bit)", 95}},
        // The same headers as a big-endian machine stores them.
        {{0xFE, 0xED, 0xFA, 0xCE}, {"macOS executable (Mach-O 32-bit)", 95}},
        {{0xFE, 0xED, 0xFA, 0xCF}, {"macOS executable (Mach-O 64-bit)", 95}},
        {{0xCA, 0xFE, 0xBA, 0xBE}, {"macOS fat binary (Mach-O)", 95}},
        {{'#', '!'}, {"Script file (shebang detected)", 80}},
    };
    for (const Rule& rule : rules) {
        if (matches(head, rule.bytes)) {
            return rule.detection;
        }
    }
    return std::nullopt;
}

}  // namespace vessaro::downloads
