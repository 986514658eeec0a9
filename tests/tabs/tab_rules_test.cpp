// The tab rules that need no engine: ids and bounds, the user-agent choice, the overscroll
// colour, what may be handed to the desktop, what pages may start, and the trusted-host rule.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "base/config.h"
#include "base/json.h"
#include "base/labels.h"
#include "base/url.h"
#include "tabs/host_rules.h"
#include "tabs/open_external.h"
#include "tabs/page_requests.h"
#include "tabs/tab_id.h"
#include "tabs/tab_settings.h"
#include "tabs/user_agent.h"

namespace vessaro::tabs {
namespace {

TEST(TabIds, AreLettersDigitsDashesAndUnderscoresUpToSixtyFourCharacters) {
    for (const std::string& id :
         std::vector<std::string>{"t1", "tlx3k9a2b7", "A-b_9", std::string(64, 'x')}) {
        EXPECT_TRUE(check_tab_id(id)) << id;
    }
    // Length and bytes both count here: 64 characters pass above, while 65 fail. The last id is
    // built with an explicit length of 3 so that the zero byte and the "b" stay in it. Written as
    // a plain literal it would end at the zero and become "a", which is a valid id.
    for (const std::string& id :
         std::vector<std::string>{"", "a/b", "a:b", "a b", "a.b", "tab\n", "é",
                                  std::string(65, 'x'), std::string("a\0b", 3)}) {
        auto checked = check_tab_id(id);
        // ASSERT leaves the test at an id that was wrongly accepted, because the next line reads
        // an error that only a refused id has.
        ASSERT_FALSE(checked) << id;
        EXPECT_TRUE(checked.error().starts_with("invalid tab id ")) << checked.error();
    }
}

TEST(TabIds, NameTheirWebViewWithTheTabPrefix) {
    EXPECT_EQ(labels::tab_label("t42"), "tab-t42");
}

TEST(ContentBounds, MustBeFiniteAndWithinTheWindowSystemsRange) {
    // An empty rectangle at the origin is allowed, so zero passes for all four fields.
    EXPECT_TRUE(check_bounds({0, 0, 0, 0}));
    EXPECT_TRUE(check_bounds({0, 88, 1280, 732}));
    // The upper limit is inclusive and applies to each field by itself: x plus width comes to
    // 65534 here, yet the rectangle is accepted.
    EXPECT_TRUE(check_bounds({32767, 32767, 32767, 32767}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each row breaks a single field, so a missing check on one of the four shows up. The NaN row
    // matters because NaN compares false with everything: a test for "below 0 or above 32767"
    // alone would let it through.
    const shell::Rect refused[] = {{-1, 0, 10, 10}, {0, -0.5, 10, 10}, {0, 0, -10, 10},
                                   {0, 0, 10, 1e9}, {32768, 0, 1, 1},  {nan, 0, 1, 1},
                                   {0, 0, inf, 1},  {0, 0, 1, 1e308}};
    for (const auto& bounds : refused) {
        auto checked = check_bounds(bounds);
        ASSERT_FALSE(checked) << bounds.x << "," << bounds.y << "," << bounds.width << ","
                              << bounds.height;
        EXPECT_TRUE(checked.error().starts_with("invalid bounds: ")) << checked.error();
    }
    // The whole message is pinned, including the name of the offending field and its value printed
    // as a double, so -3 reads "-3.0". Rewording the message means changing this line too.
    EXPECT_EQ(
        check_bounds({0, 0, -3, 10}).error(),
        "invalid bounds: \"width\" is -3.0; x, y, width and height must each be from 0 to 32767");
}

TEST(UserAgent, IsTheEnginesOwnOnStreamingSitesAndTheEditorAndChromiumFormElsewhere) {
    struct Case {
        const char* url;
        std::string_view expected;
    };
    // Matching goes by whole host labels and ignores case. "m.youtube.com" belongs to youtube.com,
    // but "notyoutube.com" merely ends in the same letters and "youtube.com.evil.example" merely
    // starts with them. The editor hosts cover their own subdomains, not their parent, so
    // "google.com" gets the Chromium form. Input without a host gets that form as well.
    const Case cases[] = {
        {"https://youtube.com/watch?v=1", kEngineNativeUserAgent},
        {"https://m.youtube.com/", kEngineNativeUserAgent},
        {"https://www.youtube.com/", kEngineNativeUserAgent},
        {"https://www.www.netflix.com/", kEngineNativeUserAgent},
        {"https://WWW.Twitch.TV/", kEngineNativeUserAgent},
        {"https://news.bbc.co.uk/", kEngineNativeUserAgent},
        {"https://docs.google.com/document/d/1", kEngineNativeUserAgent},
        {"https://www.drive.google.com/", kEngineNativeUserAgent},
        {"https://a.docs.google.com/", kEngineNativeUserAgent},
        {"https://notyoutube.com/", kChromeFormUserAgent},
        {"https://youtube.com.evil.example/", kChromeFormUserAgent},
        {"https://wwwyoutube.com/", kChromeFormUserAgent},
        {"https://docs.google.com.example/", kChromeFormUserAgent},
        {"https://google.com/", kChromeFormUserAgent},
        {"https://mydocs.google.com/", kChromeFormUserAgent},
        {"about:blank", kChromeFormUserAgent},
        {"data:text/html,hi", kChromeFormUserAgent},
        {"not a url", kChromeFormUserAgent},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ua_for_url(std::string_view(c.url)), c.expected) << c.url;
    }
    // Both strings must name the same platform, so switching between them from site to site never
    // changes the system a page is told about.
    EXPECT_NE(kChromeFormUserAgent.find("X11; Linux x86_64"), std::string_view::npos);
    EXPECT_NE(kEngineNativeUserAgent.find("X11; Linux x86_64"), std::string_view::npos);
}

TEST(UserAgent, StreamingListHasSeventeenRegistrableDomains) {
    // Adding or dropping a domain in the configuration fails here until the number is updated.
    // Swapping one domain for another does not, as the count alone is compared.
    EXPECT_EQ(config().streaming_sites.size(), 17u);
}

TEST(OverscrollColor, TakesSixHexDigitsWithOptionalHashesAndSurroundingSpace) {
    struct Case {
        const char* text;
        std::optional<std::array<int, 3>> rgb;
    };
    // Outer space goes first, then the leading hashes: "  ##ffFF00 \n" leaves "ffFF00", which is
    // 255, 255, 0. Exactly six hex digits must remain, so the three-digit short form and the
    // eight-digit form are refused. In "# 123456" the space is behind the hash, not around the
    // text, so it counts as a bad character.
    const Case cases[] = {
        {"#1a2b3c", std::array{0x1a, 0x2b, 0x3c}},
        {"1a2b3c", std::array{0x1a, 0x2b, 0x3c}},
        {"#1A2B3C", std::array{0x1a, 0x2b, 0x3c}},
        {"  ##ffFF00 \n", std::array{0xff, 0xff, 0x00}},
        {"\t000000", std::array{0, 0, 0}},
        {"#fff", std::nullopt},
        {"#11223344", std::nullopt},
        {"red", std::nullopt},
        {"#12345g", std::nullopt},
        {"# 123456", std::nullopt},
        {"", std::nullopt},
        {"###", std::nullopt},
        {"rgb(1,2,3)", std::nullopt},
    };
    for (const auto& c : cases) {
        auto parsed = parse_overscroll_color(c.text);
        // Once both sides agree on having a value, a parsed colour guarantees that c.rgb can be
        // dereferenced below.
        ASSERT_EQ(parsed.has_value(), c.rgb.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->red, (*c.rgb)[0]) << c.text;
            EXPECT_EQ(parsed->green, (*c.rgb)[1]) << c.text;
            EXPECT_EQ(parsed->blue, (*c.rgb)[2]) << c.text;
        }
    }
}

TEST(OpenExternal, AcceptsOnlyTheFiveExactLowerCasePrefixes) {
    for (const char* url : {"mailto:a@example.com", "tel:+441234", "sms:+441234",
                            "http://example.com/", "https://example.com/x?y#z"}) {
        EXPECT_TRUE(accepts_external_url(url)) << url;
    }
    for (const char* url : {"MAILTO:a@example.com", "Https://example.com/", "javascript:alert(1)",
                            "file:///etc/passwd", "ftp://example.com/", " https://example.com/",
                            "mailto", "smsto:1", "https://", "http://[::1/", ""}) {
        EXPECT_FALSE(accepts_external_url(url)) << url;
    }
}

// The table of cases the page scripts (in the integration tests) and the chrome (in its own
// tests) are held to as well.
Json trusted_host_cases() {
    // A file that cannot be opened yields empty text, and text that does not parse becomes a null
    // Json. The caller's is_object() check then fails and prints the path.
    std::ifstream file(VESSARO_TRUSTED_HOSTS_FILE);
    std::stringstream text;
    text << file.rdbuf();
    return parse_json(text.str()).value_or(Json());
}

TEST(PageRequests, ARateLimitAdmitsAFewPerWindowAndForgetsThemAfterwards) {
    RateLimit limit(2, 1000);
    struct Step {
        // Times are unsigned, so 5'000 minus 11'001 would wrap to a huge number instead of going
        // negative.
        uint64_t at;
        bool admitted;
    };
    // One limiter runs through all the steps, so their order matters. The limit is two per 1000:
    // 10'999 is still refused, and 11'000, exactly 1000 after the first, is admitted. Refused
    // calls take up no room; if 10'500 and 10'999 still counted at 11'000, that step would be
    // refused.
    const Step steps[] = {
        {10'000, true},
        {10'001, true},
        {10'500, false},
        {10'999, false},
        {11'000, true},
        {11'001, true},
        {11'002, false},
        // A clock set back forgets what it can no longer place.
        {5'000, true},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(limit.admit(step.at), step.admitted) << step.at;
    }
}

TEST(TrustedHosts, AreTheServiceDomainOverHttpsOnTheDefaultPortAndLoopbackOnlyWhenAdmitted) {
    const Json table = trusted_host_cases();
    ASSERT_TRUE(table.is_object()) << VESSARO_TRUSTED_HOSTS_FILE;
    const std::string domain = table.at("serviceDomain").get<std::string>();
    // Without a minimum size, an empty or truncated table would let the loop below pass while
    // checking little or nothing.
    ASSERT_GE(table.at("cases").size(), 40u);
    for (const Json& c : table.at("cases")) {
        const std::string url = c.at("url").get<std::string>();
        auto parsed = Url::parse(url);
        ASSERT_TRUE(parsed) << url;
        // Each address is judged twice with only the last argument changed, and the table holds a
        // separate answer for each setting.
        EXPECT_EQ(is_trusted_url(*parsed, domain, false), c.at("trusted").get<bool>())
            << url << " (" << c.at("shows").get<std::string>() << ")";
        EXPECT_EQ(is_trusted_url(*parsed, domain, true), c.at("trustedInDevelopment").get<bool>())
            << url << " (" << c.at("shows").get<std::string>() << "), development setting";
    }
}

TEST(TrustedHosts, AreOnlyLoopbackHostsWithoutAServiceDomain) {
    // Every string ends with the empty string, so a bare suffix comparison against an empty domain
    // would trust all of these hosts.
    for (const char* url : {"https://anything/", "https://a.b/", "https://x/"}) {
        EXPECT_FALSE(is_trusted_url(*Url::parse(url), "", false)) << url;
        EXPECT_FALSE(is_trusted_url(*Url::parse(url), "", true)) << url;
    }
    // Loopback is admitted over plain http and on an unusual port, but only while the flag is set.
    EXPECT_TRUE(is_trusted_url(*Url::parse("http://localhost:1/"), "", true));
    EXPECT_FALSE(is_trusted_url(*Url::parse("http://localhost:1/"), "", false));
}

}  // namespace
}  // namespace vessaro::tabs
