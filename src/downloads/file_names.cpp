/*
 * Turns a suggested name or a URL into a bare file name and derives the numbered alternatives from
 * it. Cleaning decodes the bytes to code points, so that replacing, trimming and cutting never
 * split a UTF-8 sequence, and encodes what is left at the end. The engine's proposal and the URL's
 * last segment both go through the same cleaning, with a fixed name as the last resort. No state
 * is kept between calls; the parts of a split name are views into the argument, which must outlive
 * them.
 */
#include "downloads/file_names.h"

#include <unicode/uchar.h>

#include <vector>

#include "base/text.h"
#include "base/url.h"

namespace vessaro::downloads {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code points of `text`; each byte that starts no well-formed sequence reads as U+FFFD.
std::vector<char32_t> decode(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    while (!text.empty()) {
        const size_t length = utf8_sequence_length(text);
        // Dropping a single byte lets decoding resume at the very next one: a stray 0xFF between
        // two letters costs one U+FFFD and both letters survive.
        if (length == 0) {
            out.push_back(kReplacement);
            text.remove_prefix(1);
            continue;
        }
        const auto byte = [text](size_t i) { return static_cast<unsigned char>(text[i]); };
        char32_t c = 0;
        if (length == 1) {
            c = byte(0);
        } else if (length == 2) {
            // The lead byte gives its low five bits and the continuation byte six: 0xC3 0xA9 is 3
            // << 6 | 0x29, which is 0xE9.
            c = (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
        } else if (length == 3) {
            c = (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
        } else {
            c = (byte(0) & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 |
                (byte(3) & 0x3Fu);
        }
        out.push_back(c);
        text.remove_prefix(length);
    }
    return out;
}

size_t utf8_length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool replaced_by_underscore(char32_t c) {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == '/' || c == '\\' ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool trimmed(char32_t c) {
    return c == '.' || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

// `chars` without white space and dots at either end (alternating, so ". . ." is empty).
void trim(std::vector<char32_t>& chars) {
    size_t end = chars.size();
    while (end > 0 && trimmed(chars[end - 1])) {
        --end;
    }
    size_t begin = 0;
    while (begin < end && trimmed(chars[begin])) {
        ++begin;
    }
    chars.assign(chars.begin() + static_cast<std::ptrdiff_t>(begin),
                 chars.begin() + static_cast<std::ptrdiff_t>(end));
}

}  // namespace

std::string sanitize_filename(std::string_view name) {
    std::vector<char32_t> chars = decode(name);
    // Replacing comes before trimming, so a tab at either end becomes "_" and stays, while "../a"
    // turns into ".._a" and is then trimmed to "_a".
    for (char32_t& c : chars) {
        if (replaced_by_underscore(c)) {
            c = '_';
        }
    }
    trim(chars);
    if (chars.size() > kMaxNameChars) {
        chars.resize(kMaxNameChars);
    }
    size_t bytes = 0;
    size_t keep = 0;
    // Stops before the character that would pass the byte limit: of 200 characters of three bytes
    // each, 66 are kept, 198 bytes.
    while (keep < chars.size() && bytes + utf8_length(chars[keep]) <= kMaxNameBytes) {
        bytes += utf8_length(chars[keep]);
        ++keep;
    }
    chars.resize(keep);
    // A cut can leave white space or a dot at the end.
    trim(chars);
    std::string out;
    out.reserve(bytes);
    for (const char32_t c : chars) {
        append_utf8(out, c);
    }
    return out;
}

std::string filename_from_url(std::string_view url) {
    std::string name;
    if (const auto parsed = Url::parse(url); parsed && !parsed->has_opaque_path()) {
        const std::string path = parsed->pathname();
        const size_t slash = path.rfind('/');
        // The path is split before it is decoded, so an encoded slash does not count as a
        // separator: "a%2Fb" decodes to "a/b" and is cleaned to "a_b".
        name = sanitize_filename(
            percent_decode(slash == std::string::npos ? path : path.substr(slash + 1)));
    }
    return name.empty() ? std::string(kFallbackName) : name;
}

std::string choose_filename(std::optional<std::string_view> proposed, std::string_view url) {
    if (proposed && is_valid_utf8(*proposed)) {
        std::string name = sanitize_filename(*proposed);
        // A proposal of just "download" says no more than the fallback does, so the URL gets a
        // chance to supply a better name; if it has none, the result is "download" all the same.
        if (!name.empty() && name != kFallbackName) {
            return name;
        }
    }
    return filename_from_url(url);
}

NameParts split_ext(std::string_view name) {
    const size_t dot = name.rfind('.');
    // "archive.tar.gz" splits into "archive.tar" and "gz"; ".profile" and "name." stay whole, with
    // no extension.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
        return {name, std::nullopt};
    }
    return {name.substr(0, dot), name.substr(dot + 1)};
}

std::optional<std::string> candidate_name(std::string_view name, unsigned attempt,
                                          std::string_view download_id) {
    if (attempt == 0) {
        return std::string(name);
    }
    // Ends the caller's loop over attempts. For "a.txt", attempt 1 gives "a (1).txt", attempt 1000
    // puts the download id in the brackets, and attempt 1001 gives nothing.
    if (attempt > kMaxNumberedName + 1) {
        return std::nullopt;
    }
    const NameParts parts = split_ext(name);
    std::string out(parts.stem);
    out += " (";
    out += attempt <= kMaxNumberedName ? std::to_string(attempt) : std::string(download_id);
    out += ")";
    if (parts.extension) {
        out += ".";
        out += *parts.extension;
    }
    return out;
}

}  // namespace vessaro::downloads
