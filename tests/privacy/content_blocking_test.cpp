// Content blocking: the rule list text and identifier the engine gets, the shipped list's
// shape, the exception set, and which tabs carry which rules over a recording shell.

#include "privacy/content_blocking.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "base/config.h"
#include "support/download_settings.h"
#include "support/fake_shell.h"
#include "tabs/tab_commands.h"

namespace vessaro::privacy {
namespace {

using test::FakeShell;

// The url-filter patterns of a rule list, as the engine reads them out of the JSON.
std::vector<std::string> url_filters(const std::string& json) {
    std::vector<std::string> filters;
    // Parsing undoes JSON's doubled backslashes, so callers get the regular expression itself. A
    // missing member makes at throw, which fails the test instead of giving a shorter list.
    for (const auto& rule : nlohmann::ordered_json::parse(json)) {
        filters.push_back(rule.at("trigger").at("url-filter").get<std::string>());
    }
    return filters;
}

TEST(RuleList, IsCompactJsonWithOneRuleInOrderPerEntry) {
    // The dot of an entry is escaped twice: a.b becomes a\.b in the pattern, where a bare dot
    // would match any character, and JSON then doubles the backslash.
    EXPECT_EQ(rule_list_json({"a.b.com"}),
              R"([{"action":{"type":"block"},"trigger":{"load-type":["third-party"],)"
              R"("url-filter":"^https?://([a-z0-9_-]+\\.)*a\\.b\\.com"}}])");
    EXPECT_EQ(rule_list_json({}), "[]");

    const auto rules = nlohmann::ordered_json::parse(rule_list_json({"x.com", "y.net/p_1"}));
    ASSERT_EQ(rules.size(), 2u);
    // ordered_json keeps members as they stand in the text; the plain json type would sort them by
    // name and show action first whatever was written.
    EXPECT_EQ(rules[0].begin().key(), "action");
    EXPECT_EQ(rules[0]["trigger"].begin().key(), "load-type");
    EXPECT_EQ(rules[1]["trigger"]["url-filter"], R"(^https?://([a-z0-9_-]+\.)*y\.net/p_1)");
}

TEST(RuleList, PatternsMatchTheHostItsSubdomainsAndPathPrefixOnTheDefaultPortOnly) {
    struct Case {
        const char* entry;
        const char* url;
        bool blocked;
    };
    // For cdn.eu.ads.example the repeated group takes "cdn." and "eu." and the entry follows. For
    // myads.example it cannot take "my", since each turn must end in a dot, so nothing matches.
    // The pattern is tied to the start of the URL but not to an end, which is why a longer host or
    // path still matches.
    const Case cases[] = {
        {"ads.example", "https://ads.example/pixel.gif", true},
        {"ads.example", "http://cdn.eu.ads.example/x.js", true},
        // The pattern matches hosts that merely begin with the entry, as the rules say.
        {"ads.example", "https://ads.example.net/x.js", true},
        {"ads.example", "https://myads.example/x.js", false},
        {"ads.example", "https://adsXexample/x.js", false},
        {"ads.example", "ftp://ads.example/x", false},
        // Path entries: the path must follow the host directly, so a port stops them.
        {"track.example/px_1", "https://track.example/px_1/a.gif", true},
        {"track.example/px_1", "https://www.track.example/px_1?id=3", true},
        {"track.example/px_1", "https://track.example:8443/px_1/a.gif", false},
        {"track.example/px_1", "https://track.example/other", false},
    };
    for (const auto& c : cases) {
        const std::regex pattern(url_filters(rule_list_json({c.entry})).at(0));
        EXPECT_EQ(std::regex_search(c.url, pattern), c.blocked) << c.entry << " " << c.url;
    }
}

TEST(RuleList, IdentifierIsTheListsHashInSixteenHexDigits) {
    // Both numbers can be reproduced by starting from 5381, hex 1505, then multiplying by 33 and
    // adding each byte, with a newline after each entry. For "x": 5381 * 33 + 120 = 177693, then
    // 177693 * 33 + 10 = 5863879, hex 5979c7. Another way of hashing would give the same list a
    // new identifier.
    EXPECT_EQ(rule_list_identifier({"x"}), "vessaro-blocklist-00000000005979c7");
    EXPECT_EQ(rule_list_identifier({}), "vessaro-blocklist-0000000000001505");
    // Order and entry boundaries count; arithmetic wraps modulo 2^64 without trouble.
    EXPECT_NE(rule_list_identifier({"a", "b"}), rule_list_identifier({"b", "a"}));
    EXPECT_NE(rule_list_identifier({"ab"}), rule_list_identifier({"a", "b"}));
    const std::string id = rule_list_identifier(config().block_list);
    EXPECT_TRUE(std::regex_match(id, std::regex("vessaro-blocklist-[0-9a-f]{16}"))) << id;
}

TEST(RuleList, UsableEntriesHoldOnlyHostCharactersAndPathsAfterAHost) {
    // Entries become part of a regular expression, so quotes, backslashes and question marks must
    // be kept out. Capitals are refused in host and path alike; an underscore may stand in the
    // path (page_ad) but not in the host (a_b.com). A slash needs a host before it and a path
    // after it.
    for (const char* good : {"a.com", "x-y.co.uk", "3lift.com", "fb.com/tr", "g.com/page_ad/x"}) {
        EXPECT_TRUE(is_usable_entry(good)) << good;
    }
    for (const char* bad : {"", "A.com", "a com", "a\\.com", "a\"b.com", ".a.com", "a.com.",
                            "a..com", "/tr", "a.com/", "a_b.com", "a.com/T", "a.com/?x", "é.com"}) {
        EXPECT_FALSE(is_usable_entry(bad)) << bad;
    }
    EXPECT_EQ(usable_entries({"a.com", "B.com", "c.net/p"}),
              (std::vector<std::string>{"a.com", "c.net/p"}));
}

TEST(ShippedList, Has170UsableDistinctEntriesTwoOfThemWithAPath) {
    const auto list = shipped_block_list();
    EXPECT_EQ(list.size(), 170u);
    // Equality means that the filter drops nothing, so each shipped entry reaches the engine as a
    // rule.
    EXPECT_EQ(usable_entries(list), list);
    EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), list.size());
    EXPECT_EQ(std::count_if(list.begin(), list.end(),
                            [](const std::string& e) { return e.find('/') != std::string::npos; }),
              2);
    EXPECT_EQ(url_filters(rule_list_json(list)).size(), 170u);
    EXPECT_EQ(config().block_list, list);
}

TEST(Exceptions, AreFiledUnderTheOriginTextTheChromeDerivesToo) {
    std::ifstream file(VESSARO_SITE_ORIGINS_FILE);
    std::stringstream text;
    text << file.rdbuf();
    // A file that is absent or does not parse gives a null value here, so the next check fails and
    // names the path. The minimum of five cases after it keeps an empty table from passing with
    // nothing compared.
    const Json table = parse_json(text.str()).value_or(Json());
    ASSERT_TRUE(table.is_object()) << VESSARO_SITE_ORIGINS_FILE;
    ASSERT_GE(table.at("cases").size(), 5u);
    for (const Json& c : table.at("cases")) {
        EXPECT_EQ(origin_of(c.at("url").get<std::string>()), c.at("origin").get<std::string>())
            << c.at("url");
    }
}

TEST(Exceptions, AreExactOriginStringsReplacedWholeAndBounded) {
    FakeShell shell;
    downloads::Downloads downloads{shell.platform, test::download_settings()};
    tabs::Tabs tabs{shell.platform, downloads};
    ContentBlocking blocking{tabs};
    const auto enabled = [&](const std::string& origin) {
        return get_blocking_enabled(blocking, origin).value().get<bool>();
    };
    EXPECT_TRUE(enabled("https://a.example"));
    // No tab t1 exists in this test, yet the call succeeds: the exception is stored for the origin
    // whether or not there is a tab to apply it to.
    ASSERT_TRUE(set_blocking_enabled(blocking, "t1", "https://a.example", false));
    EXPECT_FALSE(enabled("https://a.example"));
    // Two written forms of one site are two entries.
    EXPECT_TRUE(enabled("https://a.example:443"));
    EXPECT_TRUE(enabled("https://A.example"));
    ASSERT_TRUE(set_blocking_enabled(blocking, "t1", "https://a.example", true));
    EXPECT_TRUE(enabled("https://a.example"));

    // An empty origin is an entry like any other, and applies nothing to the tab.
    shell.filters.clear_operations();
    ASSERT_TRUE(set_blocking_enabled(blocking, "t1", "", false));
    EXPECT_FALSE(enabled(""));
    EXPECT_TRUE(shell.filters.operations().empty());

    // Three strings give two entries, as the repeated one counts once. The empty origin set above
    // is not in the new list and so is enabled again.
    ASSERT_TRUE(set_blocking_disabled_origins(
        blocking, {"https://b.example", "https://b.example", "http://c.example:8080"}));
    EXPECT_EQ(blocking.disabled.size(), 2u);
    EXPECT_TRUE(enabled(""));
    EXPECT_FALSE(enabled("http://c.example:8080"));
    ASSERT_TRUE(set_blocking_disabled_origins(blocking, {}));
    EXPECT_TRUE(enabled("https://b.example"));

    std::vector<std::string> many;
    for (int i = 0; i < 10'000; ++i) {
        many.push_back("https://site" + std::to_string(i) + ".example");
    }
    many.push_back("https://" + std::string(100'000, 'a') + ".example");
    // 10,001 origins go in and 10,000 are kept, site9999 among them. The excess does not make the
    // call fail.
    ASSERT_TRUE(set_blocking_disabled_origins(blocking, many));
    EXPECT_EQ(blocking.disabled.size(), 10'000u);
    EXPECT_FALSE(enabled("https://site9999.example"));
}

class TabRules : public ::testing::Test {
protected:
    void SetUp() override { shell.windows.labels = {"main"}; }

    void create(const std::string& id, const std::string& url, bool incognito = false) {
        ASSERT_TRUE(tabs::create_tab(tabs, "main", id, url, {0, 80, 800, 600}, incognito));
    }
    // This is the spec the web view was created with, so its content_filter tells what the tab
    // began with; later changes show in filter_ops.
    shell::ChildWebViewSpec spec(const std::string& id) {
        return shell.web_views.specs().at("tab-" + id);
    }
    void start_load(const std::string& id, const std::string& url) {
        spec(id).on_page_load(shell::PageLoadPhase::Started, url);
    }
    // Brings the list to the ready state; the empty argument means that the preparation succeeded.
    // Tabs already open are given their rules during this call, so a test with such tabs finds
    // them in filter_ops right after.
    std::string ready() {
        blocking.start();
        shell.filters.finish_preparations({});
        return rule_list_identifier(config().block_list);
    }
    // Returns the filter operations logged since the last call and empties the log, other
    // operations included. Tests also call it and ignore the result, to forget what their setup
    // logged.
    std::vector<std::string> filter_ops() {
        std::vector<std::string> ops;
        for (const auto& op : shell.filters.operations()) {
            if (op.starts_with("filter ")) {
                ops.push_back(op);
            }
        }
        shell.filters.clear_operations();
        return ops;
    }

    FakeShell shell;
    downloads::Downloads downloads{shell.platform, test::download_settings()};
    tabs::Tabs tabs{shell.platform, downloads};
    ContentBlocking blocking{tabs};
};

TEST_F(TabRules, StartPreparesTheConfiguredListAndRemovesOlderOnes) {
    blocking.start();
    const std::string id = rule_list_identifier(config().block_list);
    EXPECT_EQ(shell.filters.operations(), std::vector<std::string>{"prepare " + id});
    EXPECT_EQ(shell.filters.last_rules(), rule_list_json(config().block_list));
    // A list being prepared is not yet ready: its identifier is given out only after success is
    // reported. Removal of stored lists waits for that too, and names the common prefix together
    // with the new identifier.
    EXPECT_FALSE(blocking.ready_list());
    shell.filters.finish_preparations({});
    EXPECT_EQ(blocking.ready_list(), id);
    EXPECT_EQ(shell.filters.operations().at(1), "remove-stored vessaro-blocklist- " + id);
}

TEST_F(TabRules, AFailedCompilationSaysSoOnceAndLeavesTabsWithoutRules) {
    create("a", "http://127.0.0.1/");
    blocking.start();
    ::testing::internal::CaptureStderr();
    // The message holds a newline, which must become a space so that one failure is one line on
    // stderr.
    shell.filters.finish_preparations(Error{"bad rule\nat line 3"});
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("bad rule at line 3"), std::string::npos) << said;
    EXPECT_FALSE(blocking.ready_list());
    start_load("a", "http://127.0.0.1/next");
    EXPECT_EQ(filter_ops(), std::vector<std::string>{"filter tab-a none"});
}

TEST_F(TabRules, TabsOpenBeforeTheListIsReadyGetItWhenItIs) {
    create("a", "http://127.0.0.1/");
    create("p", "http://127.0.0.1:8080/", true);
    create("x", "http://127.0.0.2/");
    EXPECT_FALSE(spec("a").content_filter);
    ASSERT_TRUE(set_blocking_disabled_origins(blocking, {"http://127.0.0.2"}));
    filter_ops();
    const std::string id = ready();
    // The incognito tab p gets the rules like a. The tab x is on an excepted site and is told
    // "none" outright rather than passed over.
    EXPECT_EQ(filter_ops(), (std::vector<std::string>{"filter tab-a " + id, "filter tab-p " + id,
                                                      "filter tab-x none"}));
}

TEST_F(TabRules, RulesFollowTheOriginAtCreationNavigationAndRedirect) {
    const std::string id = ready();
    ASSERT_TRUE(set_blocking_disabled_origins(blocking, {"http://127.0.0.2:81"}));
    create("a", "http://127.0.0.1/page");
    create("b", "http://127.0.0.2:81/page");
    EXPECT_EQ(spec("a").content_filter, id);
    EXPECT_FALSE(spec("b").content_filter);
    filter_ops();

    // The two tabs swap sites and with them their rules: the exception belongs to the site on port
    // 81, not to the tab that was there first.
    start_load("a", "http://127.0.0.2:81/elsewhere");
    start_load("b", "http://127.0.0.1/elsewhere");
    EXPECT_EQ(filter_ops(), (std::vector<std::string>{"filter tab-a none", "filter tab-b " + id}));
    // A server redirect to a site with an exception takes the rules away, and back.
    spec("b").on_redirect("http://127.0.0.2:81/landing");
    spec("b").on_redirect("https://127.0.0.2:81/landing");
    EXPECT_EQ(filter_ops(), (std::vector<std::string>{"filter tab-b none", "filter tab-b " + id}));

    // Setting one exception applies it to the tab at once, without a reload.
    ASSERT_TRUE(set_blocking_enabled(blocking, "b", "https://127.0.0.2:81", false));
    EXPECT_EQ(filter_ops(), std::vector<std::string>{"filter tab-b none"});
    // filter_ops empties the filter log but not the web view's, so this loop covers the whole test
    // so far.
    for (const auto& op : shell.web_views.operations()) {
        EXPECT_FALSE(op.starts_with("reload")) << op;
    }

    // Replacing the exceptions re-applies every open tab, each for its last origin.
    ASSERT_TRUE(set_blocking_disabled_origins(blocking, {}));
    // Tab a was last on the excepted http site and b on its https form. With no exceptions left
    // both carry the rules, and a gets them back without a new load.
    EXPECT_EQ(filter_ops(), (std::vector<std::string>{"filter tab-a " + id, "filter tab-b " + id}));
}

TEST_F(TabRules, ClosedAndUnknownTabsGetNothing) {
    ready();
    create("a", "http://127.0.0.1/");
    ASSERT_TRUE(tabs::close_tab(tabs, "a"));
    filter_ops();
    // A closed tab and an id never used are not errors: the calls succeed, and the engine is given
    // no operation for either.
    ASSERT_TRUE(set_blocking_enabled(blocking, "a", "http://127.0.0.1", false));
    ASSERT_TRUE(set_blocking_enabled(blocking, "never", "http://127.0.0.1", true));
    ASSERT_TRUE(set_blocking_disabled_origins(blocking, {"http://127.0.0.1"}));
    EXPECT_TRUE(filter_ops().empty());
}

TEST_F(TabRules, PagesWithoutAWebOriginKeepTheRules) {
    const std::string id = ready();
    create("a", "about:blank");
    EXPECT_EQ(spec("a").content_filter, id);
    // A text without a web origin starts no change: the tab keeps the rules it was created with,
    // and no operation repeats them.
    start_load("a", "not a url");
    EXPECT_TRUE(filter_ops().empty());
}

}  // namespace
}  // namespace vessaro::privacy
