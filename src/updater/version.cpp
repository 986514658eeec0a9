/*
 * Turns version text into a Version, writes it back and orders two of them. Parsing cuts from the
 * right: build metadata at the first "+", then the pre-release at the first "-", and what remains
 * must be exactly three numbers. The comparison relies on what parsing ensures, above all that
 * numeric identifiers have no leading zeros, so a Version filled in by hand must keep the same
 * rules.
 */
#include "updater/version.h"

#include <algorithm>
#include <limits>

namespace vessaro::updater {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), is_digit);
}

// A numeric part: digits only, no leading zero unless it is "0", and within 64 bits.
std::optional<uint64_t> parse_number(std::string_view text) {
    // all_digits holds for an empty text, so emptiness needs its own test.
    if (text.empty() || !all_digits(text) || (text.size() > 1 && text[0] == '0')) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (char c : text) {
        const auto digit = static_cast<uint64_t>(c - '0');
        // Tested before multiplying, since unsigned arithmetic would wrap silently. The maximum is
        // 18446744073709551615: at value 1844674407370955161 a further digit 5 still passes, but
        // for 6 the bound drops to 1844674407370955160 and the number is refused.
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

// Splits dot-separated identifiers; nothing when one is empty or has a character outside
// [0-9A-Za-z-].
std::optional<std::vector<std::string>> parse_identifiers(std::string_view text) {
    std::vector<std::string> identifiers;
    for (;;) {
        const size_t dot = text.find('.');
        // Without a further dot, substr takes the whole rest. A trailing dot, as in "a.", leaves
        // an empty text for the next round, which refuses it.
        const std::string_view identifier = text.substr(0, dot);
        if (identifier.empty() ||
            !std::all_of(identifier.begin(), identifier.end(), is_identifier_char)) {
            return std::nullopt;
        }
        identifiers.emplace_back(identifier);
        if (dot == std::string_view::npos) {
            return identifiers;
        }
        text.remove_prefix(dot + 1);
    }
}

// Pre-release identifiers compare numerically when both are numbers, by ASCII order when
// both are not, and a number always ranks below an alphanumeric identifier.
std::strong_ordering compare_identifiers(const std::string& a, const std::string& b) {
    const bool a_numeric = all_digits(a);
    const bool b_numeric = all_digits(b);
    if (a_numeric && b_numeric) {
        // Without leading zeros, a longer number is a larger one.
        if (a.size() != b.size()) {
            return a.size() <=> b.size();
        }
        // At equal length, character order is numeric order. Nothing is converted, so identifiers
        // too large for 64 bits compare correctly too.
        return a.compare(b) <=> 0;
    }
    if (a_numeric != b_numeric) {
        return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    return a.compare(b) <=> 0;
}

}  // namespace

// For a parsed version this gives back the input minus any leading "v", which lets
// check_signed_release compare texts.
std::string Version::text() const {
    std::string text =
        std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    for (size_t i = 0; i < pre_release.size(); ++i) {
        text += (i == 0 ? "-" : ".") + pre_release[i];
    }
    if (!build.empty()) {
        text += "+" + build;
    }
    return text;
}

std::strong_ordering operator<=>(const Version& a, const Version& b) {
    if (auto order = a.major <=> b.major; order != 0) {
        return order;
    }
    if (auto order = a.minor <=> b.minor; order != 0) {
        return order;
    }
    if (auto order = a.patch <=> b.patch; order != 0) {
        return order;
    }
    // A pre-release ranks below the release it precedes.
    if (a.pre_release.empty() || b.pre_release.empty()) {
        // Two releases compare true with true and are equal; 1.0.0 against 1.0.0-rc compares true
        // with false and ranks higher.
        return a.pre_release.empty() <=> b.pre_release.empty();
    }
    const size_t common = std::min(a.pre_release.size(), b.pre_release.size());
    for (size_t i = 0; i < common; ++i) {
        if (auto order = compare_identifiers(a.pre_release[i], b.pre_release[i]); order != 0) {
            return order;
        }
    }
    // Equal so far: the longer list of identifiers ranks higher.
    return a.pre_release.size() <=> b.pre_release.size();
}

std::optional<Version> parse_version(std::string_view text) {
    if (!text.empty() && text[0] == 'v') {
        text.remove_prefix(1);
    }
    Version version;
    // Build metadata comes off first because it may contain hyphens: in 1.0.0+a-b the "-" must not
    // start a pre-release.
    const size_t plus = text.find('+');
    if (plus != std::string_view::npos) {
        const auto build = parse_identifiers(text.substr(plus + 1));
        if (!build) {
            return std::nullopt;
        }
        version.build = std::string(text.substr(plus + 1));
        text = text.substr(0, plus);
    }
    const size_t dash = text.find('-');
    if (dash != std::string_view::npos) {
        auto pre_release = parse_identifiers(text.substr(dash + 1));
        if (!pre_release) {
            return std::nullopt;
        }
        for (const auto& identifier : *pre_release) {
            // Refusing "01" leaves each number one spelling, as compare_identifiers needs. Build
            // identifiers skip this test, so 1.0.0+01 parses.
            if (all_digits(identifier) && identifier.size() > 1 && identifier[0] == '0') {
                return std::nullopt;
            }
        }
        version.pre_release = std::move(*pre_release);
        text = text.substr(0, dash);
    }
    uint64_t* const parts[] = {&version.major, &version.minor, &version.patch};
    for (size_t i = 0; i < 3; ++i) {
        const size_t dot = text.find('.');
        if ((i < 2) == (dot == std::string_view::npos)) {
            return std::nullopt;
        }
        const auto number = parse_number(text.substr(0, dot));
        if (!number) {
            return std::nullopt;
        }
        *parts[i] = *number;
        text = i < 2 ? text.substr(dot + 1) : std::string_view();
    }
    return version;
}

}  // namespace vessaro::updater
