// Domain to ASCII: IDNA (UTS #46) through ICU, with the URL Standard's settings.

#include <unicode/uidna.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "base/url.h"
#include "base/url_internal.h"

namespace vessaro {

namespace {

struct IdnaCloser {
    void operator()(UIDNA* idna) const { uidna_close(idna); }
};
using IdnaPtr = std::unique_ptr<UIDNA, IdnaCloser>;

IdnaPtr open_idna(uint32_t extra_options) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* idna =
        uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                            UIDNA_NONTRANSITIONAL_TO_UNICODE | extra_options,
                        &status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    return IdnaPtr(idna);
}

// ICU's UTS #46 objects are immutable once open and safe to share between threads, so each
// configuration is opened once, on first use.
const UIDNA* idna_for(bool be_strict) {
    if (be_strict) {
        static const IdnaPtr strict = open_idna(UIDNA_USE_STD3_RULES);
        return strict.get();
    }
    static const IdnaPtr lenient = open_idna(0);
    return lenient.get();
}

// ICU always reports hyphen placement and DNS length problems; URLs do not check hyphens at
// all, and check lengths only when strict.
uint32_t ignored_idna_errors(bool be_strict) {
    uint32_t ignored =
        UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
    if (!be_strict) {
        ignored |=
            UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;
    }
    return ignored;
}

// Characters whose IDNA status changed after the Unicode version of the ICU we build against
// (Debian's ICU 72 carries Unicode 15.0 data). Unicode 15.1 maps capital sharp s to "ß", and
// Unicode 16.0 stopped disallowing characters merely because IDNA2003 treated them
// differently: those are now mapped to their lowercase or canonical form, or ignored like other
// invisible characters. Applying these before ICU gives the current results; with newer ICU
// data it changes nothing. Characters that became plain valid (U+1806) and characters added
// after Unicode 15.0 cannot be added this way and stay refused until ICU is updated.
struct CodePointUpdate {
    char32_t first;
    char32_t last;
    // What `first` now maps to (the rest of the range follows in order); 0 means ignored.
    char32_t mapped_first;
};

constexpr CodePointUpdate kCodePointUpdates[] = {
    {0x04C0, 0x04C0, 0x04CF},  // Cyrillic letter palochka
    {0x10A0, 0x10C5, 0x2D00},  // Georgian capital letters an..hoe
    {0x115F, 0x1160, 0},       // Hangul choseong and jungseong fillers
    {0x17B4, 0x17B5, 0},       // Khmer inherent vowels
    {0x180E, 0x180E, 0},       // Mongolian vowel separator
    {0x1E9E, 0x1E9E, 0x00DF},  // Latin capital letter sharp s
    {0x2061, 0x2063, 0},       // Invisible mathematical operators
    {0x206A, 0x206F, 0},       // Deprecated format characters
    {0x2132, 0x2132, 0x214E},  // Turned capital F
    {0x2183, 0x2183, 0x2184},  // Roman numeral reversed one hundred
    {0x3164, 0x3164, 0},       // Hangul filler
    {0xFFA0, 0xFFA0, 0},       // Halfwidth Hangul filler
    {0x1D173, 0x1D17A, 0},     // Musical symbol formatting controls
    // CJK compatibility ideographs, mapped to their corrected canonical decompositions.
    {0x2F868, 0x2F868, 0x36FC},   // CJK compatibility ideograph-2F868
    {0x2F874, 0x2F874, 0x5F53},   // CJK compatibility ideograph-2F874
    {0x2F91F, 0x2F91F, 0x243AB},  // CJK compatibility ideograph-2F91F
    {0x2F95F, 0x2F95F, 0x7AEE},   // CJK compatibility ideograph-2F95F
    {0x2F9BF, 0x2F9BF, 0x45D7},   // CJK compatibility ideograph-2F9BF
};

void append_utf16(std::u16string& output, char32_t code_point) {
    if (code_point < 0x10000) {
        output.push_back(static_cast<char16_t>(code_point));
        return;
    }
    code_point -= 0x10000;
    output.push_back(static_cast<char16_t>(0xD800 + (code_point >> 10)));
    output.push_back(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
}

// Decodes the domain for ICU, applying the updates above on the way.
std::u16string to_updated_utf16(std::string_view domain) {
    std::u16string output;
    output.reserve(domain.size());
    for (const char32_t code_point : url_internal::decode_utf8(domain)) {
        const CodePointUpdate* update = nullptr;
        if (code_point >= 0x04C0) {
            for (const CodePointUpdate& candidate : kCodePointUpdates) {
                if (code_point >= candidate.first && code_point <= candidate.last) {
                    update = &candidate;
                    break;
                }
            }
        }
        if (update == nullptr) {
            append_utf16(output, code_point);
        } else if (update->mapped_first != 0) {
            append_utf16(output, update->mapped_first + (code_point - update->first));
        }
    }
    return output;
}

std::optional<std::string> icu_to_ascii(std::string_view domain, bool be_strict) {
    const UIDNA* idna = idna_for(be_strict);
    if (idna == nullptr) {
        return std::nullopt;
    }
    const std::u16string source = to_updated_utf16(domain);
    if (source.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 4)) {
        return std::nullopt;
    }
    const auto source_length = static_cast<int32_t>(source.size());
    // Mapping and Punycode usually keep the length close; a second call covers the rest.
    std::u16string destination(source.size() + 64, u'\0');
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = uidna_nameToASCII(idna, source.data(), source_length, destination.data(),
                                       static_cast<int32_t>(destination.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && length > 0) {
        destination.assign(static_cast<size_t>(length), u'\0');
        info = UIDNA_INFO_INITIALIZER;
        status = U_ZERO_ERROR;
        length = uidna_nameToASCII(idna, source.data(), source_length, destination.data(),
                                   static_cast<int32_t>(destination.size()), &info, &status);
    }
    if (U_FAILURE(status) || length < 0 || (info.errors & ~ignored_idna_errors(be_strict)) != 0) {
        return std::nullopt;
    }
    std::string result;
    result.reserve(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) {
        const char16_t unit = destination[static_cast<size_t>(i)];
        // Without errors the output is ASCII; anything else means the input was not a domain.
        if (unit > 0x7F) {
            return std::nullopt;
        }
        result.push_back(static_cast<char>(unit));
    }
    return result;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict) {
    bool is_ascii = true;
    for (const char c : domain) {
        if (static_cast<unsigned char>(c) > 0x7F) {
            is_ascii = false;
            break;
        }
    }
    std::optional<std::string> result;
    if (is_ascii && !be_strict) {
        // ASCII domains are only lowercased, even when a label starting with "xn--" is not
        // valid Punycode: the web depends on such hosts loading.
        result.emplace(domain);
        for (char& c : *result) {
            c = url_internal::ascii_lower(c);
        }
    } else {
        result = icu_to_ascii(domain, be_strict);
    }
    if (!result || result->empty()) {
        return std::nullopt;
    }
    return result;
}

}  // namespace vessaro
