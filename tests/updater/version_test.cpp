// Release versions: strict Semantic Versioning precedence, pre-releases below releases, a
// leading "v" tolerated, anything looser refused.

#include "updater/version.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vessaro::updater {

// Readable failure messages.
void PrintTo(const Version& version, std::ostream* out) {
    *out << version.text();
}

namespace {

// Uses EXPECT because ASSERT cannot leave a function that returns a value. A malformed text is
// recorded as a failure and the test goes on with a default Version.
Version must_parse(const char* text) {
    auto version = parse_version(text);
    EXPECT_TRUE(version) << text;
    return version.value_or(Version{});
}

// Numeric pre-release parts compare as numbers, so 2 ranks below 10, and below any word, so 10
// ranks below alpha. A longer list outranks its own prefix: alpha, then alpha.1.
TEST(VersionOrder, FollowsSemanticVersioningPrecedence) {
    // Each version ranks strictly below the next.
    const char* ascending[] = {
        "0.0.9-alpha", "0.0.9",        "0.0.10",        "0.1.0",         "1.0.0-0",
        "1.0.0-2",     "1.0.0-10",     "1.0.0-alpha",   "1.0.0-alpha.1", "1.0.0-alpha.beta",
        "1.0.0-beta",  "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",    "1.0.0",
        "1.0.1",       "1.2.0",        "1.10.0",        "2.0.0",         "18446744073709551615.0.0",
    };
    // Stops one short of the end, because each round also reads entry i + 1.
    for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
        const Version lower = must_parse(ascending[i]);
        const Version higher = must_parse(ascending[i + 1]);
        EXPECT_LT(lower, higher) << ascending[i] << " < " << ascending[i + 1];
        EXPECT_GT(higher, lower) << ascending[i + 1] << " > " << ascending[i];
    }
}

// Equal versions can still differ in text(), which keeps the build metadata.
TEST(VersionOrder, IgnoresBuildMetadataAndALeadingV) {
    const std::pair<const char*, const char*> equal[] = {
        {"1.2.3", "v1.2.3"},
        {"1.2.3+build.5", "1.2.3"},
        {"1.2.3-rc.1+001", "v1.2.3-rc.1+exp.sha.5114f85"},
    };
    for (const auto& [a, b] : equal) {
        EXPECT_EQ(must_parse(a), must_parse(b)) << a << " = " << b;
    }
}

// Only the first hyphen starts the pre-release, so "x-y" stays one identifier.
TEST(ParseVersion, WritesTheCanonicalTextWithoutTheV) {
    const std::pair<const char*, const char*> cases[] = {
        {"v1.2.3", "1.2.3"},
        {"0.0.9", "0.0.9"},
        {"1.0.0-rc.1+build.7", "1.0.0-rc.1+build.7"},
        {"v2.0.0-x-y.0", "2.0.0-x-y.0"},
    };
    for (const auto& [input, text] : cases) {
        EXPECT_EQ(must_parse(input).text(), text) << input;
    }
}

TEST(ParseVersion, RefusesAnythingButAStrictSemanticVersion) {
    // The largest number accepted is 18446744073709551615, as the ordering test shows; the one
    // here is greater by 1 and must be refused, not wrapped to 0. A leading zero is refused in
    // "-01", though build metadata may have it, as in "+001" above.
    const char* malformed[] = {
        "",         "v",           "1",         "1.2",       "1.2.3.4",
        "01.2.3",   "1.02.3",      "1.2.03",    "1.2.3-",    "1.2.3+",
        "1.2.3-01", "1.2.3-a..b",  "1.2.3-a_b", "1.2.3+b@d", "V1.2.3",
        "vv1.2.3",  " 1.2.3",      "1.2.3 ",    "1.2.-3",    "1..3",
        "-1.2.3",   "1.2.3-a+b+c", "a.b.c",     "1.2.x",     "18446744073709551616.0.0",
        "1.2.3\n",
    };
    for (const char* text : malformed) {
        // The quotes make stray blanks and the empty text visible in a failure message.
        EXPECT_FALSE(parse_version(text)) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace vessaro::updater
