// The release manifest: this platform's build is picked out, optional members may be absent,
// wrongly typed members are refused by name, and only a greater version is an update.

#include "updater/manifest.h"

#include <gtest/gtest.h>

#include "expected_platform.h"
#include "test_signer.h"

namespace vessaro::updater {
namespace {

// Passed to parse_manifest in place of platform_key(), so that the expected texts are the same on
// whatever architecture the tests are built for.
constexpr const char* kPlatform = "linux-x86_64";

// A manifest with one member replaced (or removed when `value` is discarded).
std::string manifest_with(const char* pointer, const Json& value) {
    // The base manifest is valid, so a refusal comes down to the one change a test makes. The
    // pointer is a JSON pointer; an empty one with a null value leaves the manifest as it is.
    Json manifest = {
        {"version", "1.2.3"},
        {"notes", "Faster tabs."},
        {"pub_date", "2025-01-31T12:00:00Z"},
        {"platforms",
         {{kPlatform,
           {{"url", "https://updates.example.com/vessaro-1.2.3"},
            {"signature", test::encode_base64("untrusted comment: x\n")}}},
          {"linux-aarch64", {{"url", "https://updates.example.com/arm"}, {"signature", ""}}}}},
    };
    if (value.is_discarded()) {
        // Erasing goes through the parent: "/platforms/linux-x86_64/url" is split into the object
        // "/platforms/linux-x86_64" and the key "url". For "/notes" the parent is the empty
        // pointer, which is the manifest itself.
        const Json::json_pointer where(pointer);
        manifest[where.parent_pointer()].erase(where.back());
    } else if (*pointer != '\0') {
        // Indexing by pointer creates a member that is not there yet, which is how "/extra" gets
        // in.
        manifest[Json::json_pointer(pointer)] = value;
    }
    return manifest.dump();
}

// A discarded value cannot be confused with JSON null, which the tests also put in as an ordinary
// value for "/notes".
const Json kRemove = Json(Json::value_t::discarded);

TEST(ParseManifest, ReadsTheReleaseAndThisPlatformsBuild) {
    auto manifest = parse_manifest(manifest_with("", nullptr), kPlatform);
    ASSERT_TRUE(manifest) << manifest.error();
    EXPECT_EQ(manifest->version.text(), "1.2.3");
    EXPECT_EQ(manifest->notes, "Faster tabs.");
    EXPECT_EQ(manifest->pub_date, "2025-01-31T12:00:00Z");
    ASSERT_TRUE(manifest->artifact);
    EXPECT_EQ(manifest->artifact->url, "https://updates.example.com/vessaro-1.2.3");
    // The manifest carries the signature text as Base64; the parsed artifact holds it decoded.
    EXPECT_EQ(manifest->artifact->signature, "untrusted comment: x\n");
}

TEST(ParseManifest, AcceptsAbsentOptionalMembersAndIgnoresUnknownOnes) {
    // The dates try the corners of RFC 3339: a lower-case t, fractions of a second, numeric
    // offsets and the leap second 60. A null "notes" is as good as an absent one, and a leading v
    // on the version is accepted.
    const std::pair<const char*, Json> cases[] = {
        {"/notes", kRemove},
        {"/notes", nullptr},
        {"/pub_date", kRemove},
        {"/pub_date", "2025-01-31t12:00:00.123+02:00"},
        {"/pub_date", "2025-01-31T23:59:60-05:30"},
        {"/version", "v1.2.3"},
        {"/extra", {{"anything", 1}}},
        {"/platforms/linux-x86_64/extra", true},
    };
    for (const auto& [pointer, value] : cases) {
        auto manifest = parse_manifest(manifest_with(pointer, value), kPlatform);
        EXPECT_TRUE(manifest) << pointer << ": " << manifest.error();
    }
}

// A missing entry is no parse error: the artifact stays empty, and select_update decides whether
// that matters. The last check asks the unaltered manifest for a platform it does not list.
TEST(ParseManifest, LeavesTheBuildOutWhenThisPlatformHasNone) {
    auto manifest = parse_manifest(manifest_with("/platforms/linux-x86_64", kRemove), kPlatform);
    ASSERT_TRUE(manifest) << manifest.error();
    EXPECT_FALSE(manifest->artifact);
    EXPECT_TRUE(parse_manifest(manifest_with("", nullptr), "linux-riscv64"));
}

TEST(ParseManifest, RefusesMalformedManifestsNamingTheMemberAtFault) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::string entry = "the release manifest's entry for linux-x86_64";
    // For required members a wrong type and absence share one message: a removed version and the
    // number 1.2 both give "has no "version" string", while the string "1.2" gets further and
    // fails as a version. The optional notes and pub_date may be absent but not wrongly typed, and
    // a date needs its offset: 2025-01-31T12:00:00 is refused.
    const Case cases[] = {
        {"", "the release manifest is not a JSON object"},
        {"{\"version\": \"1.2.3\",", "the release manifest is not a JSON object"},
        {"[]", "the release manifest is not a JSON object"},
        {"\"1.2.3\"", "the release manifest is not a JSON object"},
        {manifest_with("/version", kRemove), "the release manifest has no \"version\" string"},
        {manifest_with("/version", 1.2), "the release manifest has no \"version\" string"},
        {manifest_with("/version", "1.2"),
         "the release manifest's version \"1.2\" is not a semantic version"},
        {manifest_with("/notes", 5), "the release manifest's \"notes\" is not a string"},
        {manifest_with("/pub_date", 20250131),
         "the release manifest's \"pub_date\" is not a string"},
        {manifest_with("/pub_date", "31 January 2025"),
         "the release manifest's \"pub_date\" is not an RFC 3339 date"},
        {manifest_with("/pub_date", "2025-01-31T12:00:00"),
         "the release manifest's \"pub_date\" is not an RFC 3339 date"},
        {manifest_with("/platforms", kRemove), "the release manifest has no \"platforms\" object"},
        {manifest_with("/platforms", Json::array()),
         "the release manifest has no \"platforms\" object"},
        {manifest_with("/platforms/linux-x86_64", "https://x/"), entry + " is not an object"},
        {manifest_with("/platforms/linux-x86_64/url", kRemove), entry + " has no \"url\" string"},
        {manifest_with("/platforms/linux-x86_64/url", 7), entry + " has no \"url\" string"},
        {manifest_with("/platforms/linux-x86_64/url", "file:///usr/bin/vessaro"),
         entry + " has a \"url\" that is not an http or https URL"},
        {manifest_with("/platforms/linux-x86_64/url", "/relative/vessaro"),
         entry + " has a \"url\" that is not an http or https URL"},
        {manifest_with("/platforms/linux-x86_64/signature", kRemove),
         entry + " has no \"signature\" string"},
        {manifest_with("/platforms/linux-x86_64/signature", Json::object()),
         entry + " has no \"signature\" string"},
        {manifest_with("/platforms/linux-x86_64/signature", "not base64!"),
         entry + " has a \"signature\" that is not Base64"},
        {std::string(40, '[') + std::string(40, ']'), "the release manifest is not a JSON object"},
    };
    for (const auto& c : cases) {
        auto manifest = parse_manifest(c.text, kPlatform);
        ASSERT_FALSE(manifest) << c.text;
        EXPECT_EQ(manifest.error(), c.error) << c.text;
    }
}

TEST(SelectUpdate, OffersOnlyAGreaterVersion) {
    struct Case {
        const char* manifest_version;
        const char* current;
        bool offered;
    };
    // The order is that of semantic versioning: numbers compare as numbers (0.0.10 is above 0.0.9,
    // though below it as text), a pre-release comes before its release (0.0.9-rc.1 below 0.0.9),
    // and build metadata does not count, so 0.0.9+build.2 is no update over 0.0.9.
    const Case cases[] = {
        {"0.0.10", "0.0.9", true},       {"1.0.0", "0.0.9", true},
        {"v0.1.0", "0.0.9", true},       {"0.0.9", "0.0.9", false},
        {"v0.0.9", "0.0.9", false},      {"0.0.9+build.2", "0.0.9", false},
        {"0.0.8", "0.0.9", false},       {"0.0.9-rc.1", "0.0.9", false},
        {"0.0.9", "0.0.9-rc.1", true},   {"0.0.9-rc.2", "0.0.9-rc.1", true},
        {"0.0.10-alpha", "0.0.9", true},
    };
    for (const auto& c : cases) {
        auto manifest = parse_manifest(manifest_with("/version", c.manifest_version), kPlatform);
        ASSERT_TRUE(manifest) << manifest.error();
        // The manifest is moved from here and must not be read afterwards. The current version is
        // dereferenced unchecked, so the versions in the table have to parse.
        auto update = select_update(std::move(*manifest), *parse_version(c.current), kPlatform);
        // There are two layers: the Result tells whether selecting failed, the optional inside it
        // whether there is an update.
        ASSERT_TRUE(update) << update.error();
        EXPECT_EQ(update->has_value(), c.offered) << c.manifest_version << " over " << c.current;
    }
}

TEST(SelectUpdate, ReportsANewerReleaseWithoutThisPlatformsBuild) {
    auto newer = parse_manifest(manifest_with("/platforms/linux-x86_64", kRemove), kPlatform);
    ASSERT_TRUE(newer);
    auto update = select_update(std::move(*newer), *parse_version("0.0.9"), kPlatform);
    ASSERT_FALSE(update);
    EXPECT_EQ(update.error(), "the release 1.2.3 has no build for linux-x86_64");
    // An older release need not have one: there is nothing to install anyway.
    auto older = parse_manifest(manifest_with("/platforms/linux-x86_64", kRemove), kPlatform);
    ASSERT_TRUE(older);
    auto none = select_update(std::move(*older), *parse_version("2.0.0"), kPlatform);
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
}

TEST(Update, TellsTheChromeItsVersionDateAndNotes) {
    auto manifest = parse_manifest(manifest_with("/version", "v1.2.3"), kPlatform);
    ASSERT_TRUE(manifest);
    auto update = select_update(std::move(*manifest), *parse_version("0.0.9"), kPlatform);
    ASSERT_TRUE(update && *update);
    // The dumped text is compared, so the order of the members counts as well as their values. The
    // version comes out without the v it had in the manifest, and once the date and notes are
    // reset they are written as null, not left out.
    EXPECT_EQ((*update)->to_json().dump(),
              R"({"version":"1.2.3","date":"2025-01-31T12:00:00Z","body":"Faster tabs."})");
    (*update)->notes.reset();
    (*update)->pub_date.reset();
    EXPECT_EQ((*update)->to_json().dump(), R"({"version":"1.2.3","date":null,"body":null})");
}

TEST(PlatformKey, NamesTheOperatingSystemAndTheBuildsArchitecture) {
    EXPECT_EQ(platform_key(), test::kExpectedPlatform);
}

}  // namespace
}  // namespace vessaro::updater
