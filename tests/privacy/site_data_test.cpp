// Site data clearing: which records belong to a site, the latch that ends a clearing once, and
// what clearing and wiping ask of the engine's stores over a recording shell.

#include "privacy/site_data.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/fake_shell.h"

namespace vessaro::privacy {
namespace {

using test::FakeShell;

TEST(SiteHost, IsLowerCaseWithoutWwwPrefixesOrDecoration) {
    const std::pair<const char*, const char*> cases[] = {
        {"example.com", "example.com"},
        {"WWW.Example.COM", "example.com"},
        {"www.www.example.com", "example.com"},
        {"www.www.", ""},
        {"www.", ""},
        {"", ""},
        {"example.com.", "example.com"},
        {"wwwexample.com", "wwwexample.com"},
        {"127.0.0.1", "127.0.0.1"},
        {"[::1]", "::1"},
        {"exa mple.com", ""},
        {"a/b", ""},
        {"ex\xc3\xa4mple.com", ""},
    };
    for (const auto& [host, expected] : cases) {
        EXPECT_EQ(site_host(host), expected) << host;
    }
    // Plain letters throughout, so it is the length alone that makes this no host.
    EXPECT_EQ(site_host(std::string(300, 'a')), "");
}

// The first column is the host being cleared, the second a stored record's name. The match climbs
// from the host to its registrable domain and no further: "shop.example.com" takes "example.com"
// but neither "com" nor its sibling "other.example.com".
TEST(RecordMatching, TakesTheHostItsParentsAndItsSubdomainsOnLabelBoundaries) {
    struct Case {
        const char* host;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"shop.example.com", "shop.example.com", true},
        {"shop.example.com", "example.com", true},
        {"shop.example.com", "mail.shop.example.com", true},
        {"shop.example.com", "ample.com", false},
        {"shop.example.com", "other.example.com", false},
        {"shop.example.com", "com", false},
        {"example.com", "www.example.com", true},
        {"example.com", "notexample.com", false},
        {"a.example.co.uk", "co.uk", false},
        {"a.example.co.uk", "example.co.uk", true},
        // A public suffix is no site: it clears nothing, not even what lies under it.
        {"com", "example.com", false},
        {"com", "com", false},
        {"co.uk", "example.co.uk", false},
        {"", "example.com", false},
        {"example.com", "", false},
        // IP literals are hosts of their own, whatever text they share.
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "0.0.1", false},
        {"0.0.1", "127.0.0.1", false},
        {"127.0.0.1", "localhost", false},
        {"::1", "::1", true},
        {"localhost", "localhost", true},
        {"localhost", "127.0.0.1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(record_matches(c.host, c.name), c.matches) << c.host << " / " << c.name;
    }
}

TEST(CompletionLatch, RunsItsActionOnceInAnyOrderOfCompletion) {
    int runs = 0;
    {
        // With nothing to wait for, the action has run by the end of this block without a single
        // count_down().
        CompletionLatch latch(0, [&] { ++runs; });
    }
    EXPECT_EQ(runs, 1);

    runs = 0;
    CompletionLatch latch(3, [&] { ++runs; });
    latch.count_down();
    latch.count_down();
    EXPECT_EQ(runs, 0);
    latch.count_down();
    // One count more than the latch was made for. The action ran at the third, and this one must
    // not run it again.
    latch.count_down();
    EXPECT_EQ(runs, 1);

    std::atomic<int> raced{0};
    for (int round = 0; round < 50; ++round) {
        // Six threads count down a latch of four, so two calls in each round come after it is
        // spent. Each thread holds a share of the latch, and the jthreads join at the end of the
        // round, so the total below is final.
        auto shared = std::make_shared<CompletionLatch>(4, [&] { ++raced; });
        std::vector<std::jthread> threads;
        for (int i = 0; i < 6; ++i) {
            threads.emplace_back([shared] { shared->count_down(); });
        }
    }
    EXPECT_EQ(raced.load(), 50);
}

// Both stores start with the same five records and one tab is open, so a test can tell which
// records went, from which store, and whether the tab reloaded.
class Clearing : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* store : {"tabs", "chrome"}) {
            // "ample.com" is a textual ending of "example.com" but another site, so it would
            // vanish if matching ignored label boundaries.
            shell.website_data.set_records(
                store, {"example.com", "shop.example.com", "ample.com", "127.0.0.1", "localhost"});
        }
        shell.windows.labels = {"main"};
        shell::ChildWebViewSpec spec;
        // The label that belongs to tab id "t1", the id the tests pass to ask for a reload.
        spec.label = "tab-t1";
        ASSERT_TRUE(shell.web_views.add_child_web_view("main", spec));
    }
    // Picks the reloads out of the recorded web view calls, so that other calls do not disturb the
    // comparisons.
    std::vector<std::string> reloads() const {
        std::vector<std::string> found;
        for (const auto& op : shell.web_views.operations()) {
            if (op.find("reload") != std::string::npos) {
                found.push_back(op);
            }
        }
        return found;
    }

    FakeShell shell;
    SiteData site_data{shell.platform};
};

TEST_F(Clearing, ASiteGoesFromBothStoresAndNothingElseDoes) {
    // Passing no tab means no reload follows, as the last check confirms.
    ASSERT_TRUE(clear_site_data(site_data, "WWW.Example.com", std::nullopt));
    EXPECT_EQ(shell.website_data.operations(),
              (std::vector<std::string>{"remove tabs all example.com,shop.example.com",
                                        "remove chrome all example.com,shop.example.com"}));
    EXPECT_EQ(shell.website_data.records("tabs"),
              (std::vector<std::string>{"ample.com", "127.0.0.1", "localhost"}));
    EXPECT_TRUE(reloads().empty());
}

// Each of the five hosts leaves no record to remove, yet the clearing still completes and reloads
// the tab: five calls, five reloads, no store operation.
TEST_F(Clearing, HostsThatAreNoSiteClearNothingButStillReload) {
    for (const char* host : {"", "com", "co.uk", "www.www.", "a b"}) {
        ASSERT_TRUE(clear_site_data(site_data, host, "t1"));
    }
    EXPECT_TRUE(shell.website_data.operations().empty());
    EXPECT_EQ(reloads().size(), 5u);
}

TEST_F(Clearing, TheTabReloadsOnceBothStoresAreDoneAndOnlyIfStillOpen) {
    shell.website_data.hold_answers = true;
    ASSERT_TRUE(clear_site_data(site_data, "127.0.0.1", "t1"));
    // No web view exists for "gone", so its records are cleared but nothing is reloaded.
    ASSERT_TRUE(clear_site_data(site_data, "localhost", "gone"));
    EXPECT_TRUE(reloads().empty());
    // Answering in reverse shows that the reload waits for both stores, whichever finishes first,
    // and happens once rather than once per store.
    shell.website_data.release_answers(/*reverse=*/true);
    EXPECT_EQ(reloads(), std::vector<std::string>{"reload tab-t1"});
    EXPECT_EQ(shell.website_data.records("chrome"),
              (std::vector<std::string>{"example.com", "shop.example.com", "ample.com"}));
}

TEST_F(Clearing, CachesOnlyLeaveTheRecords) {
    bool done = false;
    clear_site_caches_then(site_data, "example.com", [&] { done = true; });
    // The fake stores answer straight away unless told to hold, so the callback has already run
    // here.
    EXPECT_TRUE(done);
    EXPECT_EQ(shell.website_data.operations(),
              (std::vector<std::string>{"remove tabs caches example.com,shop.example.com",
                                        "remove chrome caches example.com,shop.example.com"}));
    EXPECT_EQ(shell.website_data.records("tabs").size(), 5u);
}

TEST_F(Clearing, AWipeEmptiesEveryStore) {
    EXPECT_TRUE(wipe_within(site_data, std::chrono::milliseconds(5000)));
    EXPECT_EQ(shell.website_data.operations(),
              (std::vector<std::string>{"clear tabs", "clear chrome"}));
    EXPECT_TRUE(shell.website_data.records("tabs").empty());
    EXPECT_TRUE(shell.website_data.records("chrome").empty());
    // A second wipe over stores that are already empty succeeds too. It comes after the checks
    // above so that its operations do not mix with theirs.
    ASSERT_TRUE(wipe_web_data(site_data));
}

TEST_F(Clearing, AWipeTheEngineNeverAnswersEndsAtTheCap) {
    shell.website_data.hold_answers = true;
    // Both stores were asked but neither answers, so the wait ends after 20 milliseconds and
    // reports false instead of blocking for good.
    EXPECT_FALSE(wipe_within(site_data, std::chrono::milliseconds(20)));
    // Answers that come after the command gave up change nothing and harm nothing.
    shell.website_data.release_answers();
    EXPECT_EQ(shell.website_data.operations(),
              (std::vector<std::string>{"clear tabs", "clear chrome"}));
}

}  // namespace
}  // namespace vessaro::privacy
