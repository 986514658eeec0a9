// Reading page answers, which are hostile input, and the rules built on them: identity
// rebuilding, sign-in request filtering, the poller's schedule and the click probe.

#include "page/page_report.h"

#include <gtest/gtest.h>

#include "page/page_dismiss.h"

namespace vessaro::page {
namespace {

// The outer spaces of the title are kept, so an accepted title is not trimmed. oauthReq carries
// JSON inside a string and is handed on as that text. Members the report does not use do not spoil
// the rest.
TEST(PageReport, ReadsTitleFaviconAndFlags) {
    auto report = parse_page_report(std::string(
        R"({"title":"  Hello ","favicon":"https://a.example/i.png","iconDeclared":true,)"
        R"("trusted":true,"titleDynamic":true,"oauthReq":"{}","unknown":[1,2]})"));
    EXPECT_EQ(report.title, "  Hello ");
    EXPECT_EQ(report.favicon, "https://a.example/i.png");
    EXPECT_TRUE(report.icon_declared);
    EXPECT_TRUE(report.title_dynamic);
    EXPECT_EQ(report.oauth_request, "{}");
    EXPECT_FALSE(report.identity);
}

// Each bad answer must leave the fields empty without an exception. Wrong types are not converted:
// 5 is no title, and "yes", 1 or "true" is no flag. A favicon needs an absolute address of an
// accepted scheme, and a title made of a lone surrogate is dropped because it has no UTF-8 form.
TEST(PageReport, TreatsMalformedWrongTypedBlankAndOversizedAnswersAsEmpty) {
    const char* empty_answers[] = {
        "",
        "not json",
        "[1,2]",
        "\"text\"",
        "null",
        "{\"title\":",
        R"({"title":5,"favicon":true})",
        R"({"title":" \t\n","favicon":"   "})",
        R"({"iconDeclared":"yes","trusted":1,"titleDynamic":"true"})",
        R"j({"favicon":"javascript:alert(1)"})j",
        R"({"favicon":"file:///etc/passwd"})",
        R"({"favicon":"/relative.png"})",
        R"({"title":"\ud800"})",
    };
    for (const char* answer : empty_answers) {
        const auto report = parse_page_report(std::string(answer));
        EXPECT_FALSE(report.title) << answer;
        EXPECT_FALSE(report.favicon) << answer;
        EXPECT_FALSE(report.icon_declared || report.title_dynamic) << answer;
    }
    EXPECT_FALSE(parse_page_report(std::nullopt).title);
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_FALSE(parse_page_report(deep).title);
    // This is well-formed JSON, 12 bytes longer than kMaxAnswerBytes through the braces, key and
    // quotes around the text, so it is the size that makes it count as empty.
    const std::string huge = R"({"title":")" + std::string(kMaxAnswerBytes, 'x') + "\"}";
    EXPECT_FALSE(parse_page_report(huge).title);
}

TEST(PageReport, CutsEnormousTitlesAtACharacterBoundary) {
    std::string title;
    while (title.size() < 10000) {
        title += "é";
    }
    const auto report = parse_page_report(to_json_text(Json{{"title", title}}));
    ASSERT_TRUE(report.title);
    EXPECT_LE(report.title->size(), kMaxTitleBytes);
    // Each é takes two bytes in UTF-8, so an odd size would mean that the cut had split a
    // character and left invalid text.
    EXPECT_EQ(report.title->size() % 2, 0u);
    EXPECT_TRUE(title.starts_with(*report.title));
}

TEST(PageReport, ShowsTitlesWithoutControlOrDirectionCharacters) {
    struct Case {
        const char* page_title;
        std::optional<std::string> reported;
    };
    const Case cases[] = {
        {"Plain title", "Plain title"},
        {"Line one\nLine two\tand a tab", "Line one Line two and a tab"},
        // A right-to-left override would show "exe.txt" for "txt.exe"; isolates and
        // embeddings go too.
        {"invoice\u202Etxt.exe", "invoicetxt.exe"},
        {"\u2066a\u2067b\u2068c\u2069\u202Ad\u202Be\u202Cf\u202D", "abcdef"},
        // C1 controls and DEL become spaces; ordinary letters of every script stay.
        {"a\u0085b\u007Fc", "a b c"},
        {"\u05E9\u05DC\u05D5\u05DD \u00E9t\u00E9 \U0001F600",
         "\u05E9\u05DC\u05D5\u05DD \u00E9t\u00E9 \U0001F600"},
        // Nothing left to show is no title.
        {"\u202E\n\u0007 ", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto report = parse_page_report(to_json_text(Json{{"title", c.page_title}}));
        EXPECT_EQ(report.title, c.reported) << c.page_title;
    }
}

TEST(Identity, IsRebuiltInTheFixedOrderWithWrongTypesCountingAsAbsent) {
    auto input = parse_json(R"({
        "sessionToken": "tok", "agenda": [
            {"allDay": true, "startsAt": "2025-01-01T09:00", "title": "Standup", "extra": 1},
            {"title": "no start"},
            "not an item",
            {"title": "Lunch", "startsAt": "12:00", "endsAt": 13, "location": "Café"}
        ],
        "country": "NL", "email": "a@example.com", "phone": 12345,
        "mode": null, "mood": {"x": 1}, "name": "Ada", "signedIn": "yes", "avatarUrl": "https://a/p.png",
        "organization": ["x"], "unknown": "ignored"
    })");
    ASSERT_TRUE(input);
    auto identity = rebuild_identity(*input);
    ASSERT_TRUE(identity);
    // signedIn was "yes", not a boolean, so it becomes false; mood was an object, so null; phone
    // and organization have wrong types and are left out. The first five members are written even
    // without a value, the others only when present. The agenda loses the item without startsAt
    // and the one that is plain text, while Lunch stays but loses endsAt, which was a number.
    EXPECT_EQ(
        to_json_text(*identity),
        R"({"signedIn":false,"name":"Ada","avatarUrl":"https://a/p.png","mood":null,"mode":null,)"
        R"("email":"a@example.com","country":"NL","agenda":[)"
        R"({"title":"Standup","startsAt":"2025-01-01T09:00","allDay":true},)"
        R"({"title":"Lunch","startsAt":"12:00","location":"Café"}],"sessionToken":"tok"})");

    // Member order in the page does not matter; the rebuilt text is the same.
    auto a = rebuild_identity(*parse_json(R"({"name":"A","signedIn":true,"email":"e"})"));
    auto b = rebuild_identity(*parse_json(R"({"email":"e","signedIn":true,"name":"A"})"));
    EXPECT_EQ(to_json_text(*a), to_json_text(*b));
    EXPECT_EQ(to_json_text(*rebuild_identity(Json::object())),
              R"({"signedIn":false,"name":null,"avatarUrl":null,"mood":null,"mode":null})");
    // Each of these parses, so the result may be dereferenced; it is rebuild_identity that gives
    // nothing, because the value is not an object.
    for (const char* other : {"null", "[]", "\"me\"", "true", "3"}) {
        EXPECT_FALSE(rebuild_identity(*parse_json(other))) << other;
    }
    EXPECT_FALSE(parse_page_report(std::string(R"({"identity":"me"})")).identity);
}

TEST(LifecyclePayloads, HaveTheirMembersInOrderAndOmitAbsentOnes) {
    EXPECT_EQ(to_json_text(loading_payload("t1", "https://a/")),
              R"({"tabId":"t1","phase":"loading","url":"https://a/"})");
    EXPECT_EQ(to_json_text(ready_payload("t1", "T", std::nullopt)),
              R"({"tabId":"t1","phase":"ready","title":"T"})");
    EXPECT_EQ(to_json_text(ready_payload("t1", std::nullopt, "F")),
              R"({"tabId":"t1","phase":"ready","favicon":"F"})");
    EXPECT_EQ(to_json_text(error_payload("t1", "https://a/", "Could not connect")),
              R"({"tabId":"t1","phase":"error","url":"https://a/","error":"Could not connect"})");
    // The length is given because a literal read as a C string would stop at the NUL. That byte
    // parts title from favicon, so "ab" alone and "a" with "b" have different keys.
    EXPECT_EQ(ready_key("a", "b"), std::string("a\0b", 3));
    EXPECT_EQ(ready_key(std::nullopt, std::nullopt), std::string("\0", 1));
}

// The final slash of the prefix closes the host name; without it the address at
// accounts.google.com.evil.example would begin with the prefix and pass. The comparison respects
// case, so HTTPS in capitals is refused.
TEST(SignInRequests, AreAcceptedOnlyForGooglesAuthorisationOrigin) {
    EXPECT_EQ(accepted_auth_url_prefix(), "https://accounts.google.com/");
    EXPECT_EQ(accepted_auth_url_prefix().size(), 28u);
    auto accepted = accepted_oauth_request(
        R"({"authUrl":"https://accounts.google.com/o/oauth2/v2/auth?x=1","scheme":"com.vessaro"})");
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->scheme, "com.vessaro");
    for (const char* refused :
         {R"({"authUrl":"https://accounts.google.com.evil.example/","scheme":"s"})",
          R"({"authUrl":"http://accounts.google.com/o","scheme":"s"})",
          R"({"authUrl":"https://accounts.google.com","scheme":"s"})",
          R"({"authUrl":"HTTPS://accounts.google.com/o","scheme":"s"})",
          R"({"authUrl":"https://accounts.google.com/o"})", R"({"authUrl":7,"scheme":"s"})",
          "not json", "[]"}) {
        EXPECT_FALSE(accepted_oauth_request(refused)) << refused;
    }
}

TEST(PollerSchedule, HasTwelveFastRoundsThenSlowOnesAndEndsAfter132UnlessTheTitleIsDynamic) {
    EXPECT_EQ(poll_delay(0).count(), 700);
    EXPECT_EQ(poll_delay(11).count(), 700);
    EXPECT_EQ(poll_delay(12).count(), 2500);
    // Plays the poller without its waits: evaluate, ask next_round for the following round, stop
    // when it gives none. Without a dynamic title, rounds 0 to 131 are evaluated and asking for
    // 132 ends the run, twelve fast and 120 slow. The limit is what ends the dynamic run.
    auto count_rounds = [](bool dynamic, uint32_t limit) {
        uint32_t round = 0;
        uint32_t evaluations = 0;
        while (evaluations < limit) {
            ++evaluations;
            auto next = next_round(round + 1, dynamic);
            if (!next) {
                break;
            }
            round = *next;
        }
        return std::pair(evaluations, round);
    };
    EXPECT_EQ(count_rounds(false, 1000).first, 132u);
    const auto [evaluations, round] = count_rounds(true, 1000);
    EXPECT_EQ(evaluations, 1000u);
    EXPECT_GE(round, 12u);
    EXPECT_LE(round, 132u);

    // Settling takes the first flag set, the next two clear and a count of at least 2; a count of
    // 9 does not make up for a wrong flag.
    EXPECT_TRUE(page_settled(true, false, false, 2));
    EXPECT_FALSE(page_settled(true, false, false, 1));
    EXPECT_FALSE(page_settled(false, false, false, 9));
    EXPECT_FALSE(page_settled(true, true, false, 9));
    EXPECT_FALSE(page_settled(true, false, true, 9));
}

TEST(ClickProbe, ReadsUnsignedDecimalsAndCountsAnythingElseAsNoClick) {
    struct Case {
        const char* answer;
        uint64_t clicks;
    };
    // Space around the number and one leading plus are accepted. The largest 64-bit value still
    // counts, and one more gives 0 rather than wrapping or being capped.
    const Case cases[] = {{"0", 0},
                          {"1", 1},
                          {" 2\n", 2},
                          {"+3", 3},
                          {"18446744073709551615", UINT64_MAX},
                          {"18446744073709551616", 0},
                          {"-1", 0},
                          {"1.5", 0},
                          {"", 0},
                          {"+", 0},
                          {"null", 0},
                          {"\"4\"", 0},
                          {"1e3", 0},
                          {"++1", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(parse_click_count(c.answer), c.clicks) << c.answer;
    }
}

}  // namespace
}  // namespace vessaro::page
