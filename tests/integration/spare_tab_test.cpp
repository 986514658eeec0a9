// The spare tab web view the shell starts beside the main window's chrome: the first tab runs
// its page in the web process already started for it, with nothing of the spare left in its
// history; a spare no tab claims goes away with its process. The time the spare is kept comes
// from VESSARO_TEST_SPARE_KEEP_MS when set (this suite runs twice: with the program's own time,
// and with a short one for the release).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "support/browser_harness.h"
#include "support/loopback_server.h"
#include "support/tab_driving.h"

namespace vessaro::test {
namespace {

class SpareTab : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new LoopbackServer;
        s_server->set_html("/first", "<!doctype html><title>First page</title><p>first</p>");
        collect_events("main");
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    static inline LoopbackServer* s_server = nullptr;
};

TEST_F(SpareTab, TheFirstTabRunsInTheSparesProcessWithAHistoryOfItsOwnPageOnly) {
    ASSERT_TRUE(wait_for_chrome("main"));
    // The chrome's process and the spare's.
    ASSERT_TRUE(wait_until([] { return web_processes().size() == 2; })) << web_processes().size();
    const auto before = web_processes();

    ASSERT_TRUE(create_tab("first", s_server->url("/first")));
    ASSERT_TRUE(loaded("first", "/first"));
    EXPECT_EQ(web_processes(), before);
    // The tab's own scripts run in it: its page is reported, and its history is its page.
    EXPECT_TRUE(wait_until([] { return has_ready_with("first", "title", "First page"); }));
    EXPECT_TRUE(page_is("first", "history.length", Json(1)));

    // The next tab gets a process of its own.
    ASSERT_TRUE(create_tab("second", s_server->url("/first")));
    ASSERT_TRUE(loaded("second", "/first"));
    EXPECT_EQ(web_processes().size(), 3u);
    close("first");
    close("second");
}

TEST_F(SpareTab, ASpareNoTabClaimsGoesAwayWithItsProcess) {
    ASSERT_TRUE(wait_for_chrome("main"));
    // Only the chrome's process is left once the spare's time is over.
    ASSERT_TRUE(wait_until([] { return web_processes().size() == 1; }, 30s))
        << web_processes().size();
    ASSERT_TRUE(create_tab("late", s_server->url("/first")));
    ASSERT_TRUE(loaded("late", "/first"));
    EXPECT_EQ(web_processes().size(), 2u);
    close("late");
}

}  // namespace
}  // namespace vessaro::test

int main(int argc, char** argv) {
    return vessaro::test::run_browser_tests(
        argc, argv, [](vessaro::shell::ApplicationSetup& setup) {
            if (const char* keep = std::getenv("VESSARO_TEST_SPARE_KEEP_MS")) {
                setup.spare_tab_keep = std::chrono::milliseconds(std::atol(keep));
            }
        });
}
