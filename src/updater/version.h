#pragma once

// Release versions: Semantic Versioning 2.0.0, as release manifests write them.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vessaro::updater {

// A parsed semantic version. Build metadata is kept for display only: it takes no part in
// comparisons, as Semantic Versioning requires.
struct Version {
    uint64_t major = 0;
    uint64_t minor = 0;
    uint64_t patch = 0;
    // The dot-separated pre-release identifiers; empty for a release.
    std::vector<std::string> pre_release;
    std::string build;

    // The canonical text, without a leading "v".
    std::string text() const;

    friend std::strong_ordering operator<=>(const Version& a, const Version& b);
    friend bool operator==(const Version& a, const Version& b) { return (a <=> b) == 0; }
};

// Parses "MAJOR.MINOR.PATCH[-PRE][+BUILD]" strictly: numbers without leading zeros, non-empty
// identifiers of ASCII letters, digits and hyphens, numeric pre-release identifiers without
// leading zeros. A single leading "v" is tolerated because release tags are often written that
// way. Nothing for anything else.
std::optional<Version> parse_version(std::string_view text);

}  // namespace vessaro::updater
