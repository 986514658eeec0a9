// The page the command line names opens before the main window's chrome asks for it: the
// chrome's first tab claims it, with its page and what it reported while unclaimed, in the one
// process started for it. In the second run (--unclaimed) the chrome is not told of the early
// tab: it never shows, and it goes, with its process, once its time to wait is over.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "support/browser_harness.h"
#include "support/chrome_driving.h"
#include "support/desktop_input.h"
#include "support/loopback_server.h"
#include "support/tab_driving.h"
#include "windows/window_seed.h"

namespace vessaro::test {

LoopbackServer* g_server = nullptr;
// The early tab's id, as the seed the program wrote named it (unclaimed run only).
std::string g_early_id;

TEST(EarlyTab, TheFirstTabClaimsThePageTheCommandLineOpenedEarly) {
    ASSERT_TRUE(wait_for_chrome("main"));
    ASSERT_TRUE(wait_until([] { return tab_ids().size() == 1; }));
    const std::string id = tab_id(0);
    EXPECT_TRUE(id.starts_with("early-")) << id;
    // What the page reported before the claim reached the chrome.
    EXPECT_TRUE(wait_until([] { return strip() == "*First page"; })) << strip();
    EXPECT_FALSE(web_view_parked("tab-" + id));
    EXPECT_TRUE(page_is(id, "document.visibilityState", Json("visible")));
    // Loaded once, in the only tab process there is, with nothing else in its history.
    EXPECT_EQ(g_server->requests_for("/first").size(), 1u);
    EXPECT_TRUE(page_is(id, "history.length", Json(1)));
    EXPECT_EQ(web_processes().size(), 2u);
}

TEST(EarlyTab, AnUnclaimedEarlyTabNeverShowsAndGoesWithItsProcess) {
    ASSERT_TRUE(wait_for_chrome("main"));
    ASSERT_TRUE(g_early_id.starts_with("early-")) << g_early_id;
    const std::string label = "tab-" + g_early_id;
    ASSERT_TRUE(browser().web_views.has_web_view(label));
    // The chrome opened the address in a tab of its own.
    ASSERT_TRUE(wait_until([] { return tab_ids().size() == 1; }));
    EXPECT_FALSE(tab_id(0).starts_with("early-"));
    EXPECT_TRUE(web_view_parked(label));
    // One tab in the strip: the early one was never heard of.
    EXPECT_TRUE(wait_until([] { return strip() == "*First page"; })) << strip();
    // Chrome, the chrome's tab, and the early tab; then the early tab is gone.
    EXPECT_TRUE(wait_until([&] { return !browser().web_views.has_web_view(label); }, 30s));
    EXPECT_TRUE(wait_until([] { return web_processes().size() == 2; }, 15s))
        << web_processes().size();
}

}  // namespace vessaro::test

int main(int argc, char** argv) {
    using namespace vessaro;
    test::LoopbackServer server;
    server.set_html("/first", "<!doctype html><title>First page</title><p>first</p>");
    test::g_server = &server;
    bool unclaimed = false;
    for (int i = 1; i < argc; ++i) {
        unclaimed = unclaimed || std::strcmp(argv[i], "--unclaimed") == 0;
    }
    test::BrowserStart start;
    start.args = {server.url("/first")};
    if (unclaimed) {
        // Long enough that the early tab is still there when the chrome has loaded on a busy
        // machine, which took close to 2 s beside another suite.
        start.options.early_tab_keep = std::chrono::seconds(6);
        ::testing::GTEST_FLAG(filter) = "EarlyTab.AnUnclaimed*";
    } else {
        ::testing::GTEST_FLAG(filter) = "EarlyTab.TheFirstTab*";
    }
    return test::run_browser_tests(
        argc, argv,
        [unclaimed](shell::ApplicationSetup& setup) {
            test::record_main_chrome(setup);
            if (!unclaimed) {
                return;
            }
            // The chrome reads a seed without the early tab's id.
            auto prepare = setup.prepare_main_window;
            setup.prepare_main_window = [prepare](shell::WindowSpec& window,
                                                  std::vector<std::string>& args,
                                                  const std::string& cwd) {
                const std::string address = args.empty() ? "" : args.front();
                const bool at_once = prepare(window, args, cwd);
                const std::string seed = window.init_script;
                const auto at = seed.find("\"tab\":\"");
                if (at != std::string::npos) {
                    const auto start_at = at + 7;
                    test::g_early_id = seed.substr(start_at, seed.find('"', start_at) - start_at);
                }
                window.init_script = windows::tearoff_seed_statement(address, std::nullopt, false);
                return at_once;
            };
        },
        std::move(start));
}
