// The early tab of a command-line address: built parked with its events held, shown and heard
// only once the chrome claims it, rebuilt when asked for differently, and closed when never
// claimed.

#include "tabs/early_tab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "support/download_settings.h"
#include "support/fake_shell.h"
#include "tabs/tab_commands.h"
#include "tabs/tabs.h"

namespace vessaro::tabs {
namespace {

using namespace std::chrono_literals;

// The early tab is built at kSize and claimed at kContent. The two differ, so the recorded bounds
// "0,80,1280,740" can only come from the claim.
constexpr shell::Rect kSize{0, 0, 1280, 820};
constexpr shell::Rect kContent{0, 80, 1280, 740};

class EarlyTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        shell.windows.labels = {"main", "win-2"};
        shell.web_views.page_scripts["tab-content.js"] = "/* tab content */";
        shell.web_views.page_scripts["tab-watch.js"] = "/* tab watch */";
    }
    // Runs before the fixture's members are destroyed, so the workers are stopped while the shell
    // and the tabs still exist.
    void TearDown() override { shell.threads.stop_workers(); }

    // Plans and builds the early tab of https://a.test/ for "main".
    void open(std::chrono::milliseconds keep = 60s) {
        // Planning records the address and the chrome it is meant for; the web view is built by
        // open_early_tab, which finds the plan by its id. The default `keep` of 60 s leaves a test
        // ample time to claim the tab before it expires.
        tabs.early.plan(EarlyTab{"early-1", "https://a.test/"}, "main");
        ASSERT_TRUE(open_early_tab(tabs, "early-1", kSize, keep));
    }

    // Speaks for the tab's page. The same call is held back or delivered at once, depending on
    // whether the tab has been claimed.
    void emit(const std::string& url) {
        tabs.owners.emit_to_owner(shell.events, "early-1", protocol::events::kTabOpenNew,
                                  Json(url));
    }

    // The payloads of the (string-carrying) event "main" received, in order.
    std::vector<std::string> urls_heard() const {
        std::vector<std::string> heard;
        for (const auto& event : shell.events.emitted()) {
            if (event.target == "main" && event.event == "tab://open-new") {
                heard.push_back(event.payload.get<std::string>());
            }
        }
        return heard;
    }

    bool did(const std::string& operation) const {
        const auto ops = shell.web_views.operations();
        return std::find(ops.begin(), ops.end(), operation) != ops.end();
    }

    // Downloads is built from the shell's platform and Tabs from both, so the order of these
    // members matters.
    test::FakeShell shell;
    downloads::Downloads downloads{shell.platform, test::download_settings()};
    Tabs tabs{shell.platform, downloads};
};

TEST_F(EarlyTabTest, TheChromesClaimShowsTheTabAndDeliversWhatItHeldInOrder) {
    open();
    const auto specs = shell.web_views.specs();
    ASSERT_EQ(specs.count("tab-early-1"), 1u);
    EXPECT_TRUE(specs.at("tab-early-1").parked);
    EXPECT_EQ(specs.at("tab-early-1").url, "https://a.test/");
    emit("https://a.test/");
    emit("https://a.test/#b");
    EXPECT_TRUE(urls_heard().empty());

    // Chrome, address and private flag match the plan, so this adopts the parked view instead of
    // building one.
    ASSERT_TRUE(create_tab(tabs, "main", "early-1", "https://a.test/", kContent, false));
    EXPECT_TRUE(did("bounds tab-early-1 0,80,1280,740"));
    EXPECT_EQ(urls_heard(), (std::vector<std::string>{"https://a.test/", "https://a.test/#b"}));
    emit("https://a.test/#c");
    EXPECT_EQ(urls_heard().back(), "https://a.test/#c");
    // One web view: the early one.
    EXPECT_EQ(shell.web_views.specs().size(), 1u);
    // A view closed and built again would also leave one spec, so the create operations are
    // counted as well.
    const auto ops = shell.web_views.operations();
    EXPECT_EQ(std::count_if(ops.begin(), ops.end(),
                            [](const std::string& op) { return op.starts_with("create "); }),
              1);
}

TEST_F(EarlyTabTest, ATabAskedForDifferentlyReplacesTheEarlyOne) {
    struct Case {
        std::string chrome, url;
        bool incognito;
    };
    // Each case departs from the plan in one respect: the address, the chrome, then the private
    // flag. One difference is enough to have the early view closed and a new one built under the
    // same label.
    const Case cases[] = {
        {"main", "https://b.test/", false},
        {"win-2", "https://a.test/", false},
        {"main", "https://a.test/", true},
    };
    for (const auto& c : cases) {
        open();
        emit("https://a.test/");
        ASSERT_TRUE(create_tab(tabs, c.chrome, "early-1", c.url, kContent, c.incognito)) << c.url;
        const auto specs = shell.web_views.specs();
        ASSERT_EQ(specs.count("tab-early-1"), 1u);
        EXPECT_FALSE(specs.at("tab-early-1").parked);
        EXPECT_EQ(specs.at("tab-early-1").url, c.url);
        EXPECT_EQ(specs.at("tab-early-1").is_private, c.incognito);
        EXPECT_EQ(tabs.owners.owner_chrome("early-1"), c.chrome);
        // What the early page did is never heard.
        EXPECT_TRUE(urls_heard().empty()) << c.chrome << " " << c.url;
        EXPECT_TRUE(did("close tab-early-1"));
        // Frees the id, so that the next case can plan and open "early-1" again.
        ASSERT_TRUE(close_tab(tabs, "early-1"));
    }
}

TEST_F(EarlyTabTest, AClaimBeforeTheEarlyTabIsBuiltLeavesNothingToBuild) {
    tabs.early.plan(EarlyTab{"early-1", "https://a.test/"}, "main");
    ASSERT_TRUE(create_tab(tabs, "main", "early-1", "https://a.test/", kContent, false));
    // The claim has used up the plan, so this succeeds without building a second view.
    ASSERT_TRUE(open_early_tab(tabs, "early-1", kSize, 60s));
    const auto specs = shell.web_views.specs();
    ASSERT_EQ(specs.size(), 1u);
    EXPECT_FALSE(specs.at("tab-early-1").parked);
    emit("https://a.test/");
    EXPECT_EQ(urls_heard(), std::vector<std::string>{"https://a.test/"});
}

TEST_F(EarlyTabTest, ATabNeverClaimedIsClosedWithoutAWordAndTheIdIsFreeAgain) {
    // With 20 ms to live the tab expires unclaimed while the test waits.
    open(20ms);
    emit("https://a.test/");
    // The close comes at a time the test does not control, so it looks again after 5 ms pauses and
    // gives up after 5 s rather than hang.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (shell.web_views.has_web_view("tab-early-1") &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_FALSE(shell.web_views.has_web_view("tab-early-1"));
    EXPECT_TRUE(urls_heard().empty());
    // A late claim is a tab like any other.
    ASSERT_TRUE(create_tab(tabs, "main", "early-1", "https://a.test/", kContent, false));
    EXPECT_FALSE(shell.web_views.specs().at("tab-early-1").parked);
    emit("https://a.test/");
    EXPECT_EQ(urls_heard(), std::vector<std::string>{"https://a.test/"});
}

TEST(TabOwnersHolding, KeepsTheNewestEventsOfAHeldTab) {
    test::FakeShell shell;
    TabOwners owners;
    owners.record_held("t1", "win-2");
    // Ten events more than the limit are sent, numbered from 0. The oldest ten, "0" to "9", are
    // dropped, which leaves "10" at the front.
    for (size_t i = 0; i < TabOwners::kHeldEventLimit + 10; ++i) {
        owners.emit_to_owner(shell.events, "t1", protocol::events::kTabOpenNew,
                             Json(std::to_string(i)));
    }
    EXPECT_TRUE(shell.events.emitted().empty());
    // Claiming delivers the held events to the chrome named in record_held and returns true. The
    // second claim below finds nothing held and returns false.
    EXPECT_TRUE(owners.claim(shell.events, "t1"));
    const auto heard = shell.events.emitted();
    ASSERT_EQ(heard.size(), TabOwners::kHeldEventLimit);
    EXPECT_EQ(heard.front().payload.get<std::string>(), "10");
    EXPECT_EQ(heard.back().target, "win-2");
    EXPECT_FALSE(owners.claim(shell.events, "t1"));
}

}  // namespace
}  // namespace vessaro::tabs
