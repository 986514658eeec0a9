// Takes the suggestion panel's screenshots for the documentation: the real browser against
// the loopback stand-in of the service, typed into from the keyboard, each shot the screen
// area of the window with the panel over it. Run it through tools/screenshots.sh, once with a
// compositing manager (the panel in light mode, the calculator, the Space mood in dark mode)
// and once without (the square, opaque fallback); it writes to $VESSARO_SCREENSHOT_DIR.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "base/config.h"
#include "support/browser_harness.h"
#include "support/chrome_driving.h"
#include "support/desktop_input.h"
#include "support/loopback_server.h"
#include "support/service_standin.h"

namespace vessaro::test {
namespace {

constexpr shell::Size kShotSize{1100, 620};

std::filesystem::path shot_path(const std::string& name) {
    const char* dir = std::getenv("VESSARO_SCREENSHOT_DIR");
    return std::filesystem::path(dir && *dir ? dir : ".") / name;
}

std::string page(const std::string& title, const std::string& style, const std::string& body,
                 const std::string& script = "") {
    return "<!doctype html><meta charset='utf-8'><title>" + title +
           "</title><style>body{margin:0;font:15px/1.5 system-ui,sans-serif;" + style +
           "} main{max-width:640px;margin:56px auto;padding:0 24px} h1{font-size:30px;margin:0 0 "
           "12px} p{margin:0 0 12px;opacity:.8}</style><main>" +
           body + "</main>" + script;
}

void enter_address(const std::string& url, const std::string& title) {
    ASSERT_TRUE(wait_until([] { return address_field_focused(); }));
    ASSERT_TRUE(type_address(url));
    press_keys("Return");
    ASSERT_TRUE(wait_until([&] { return strip().ends_with(title); })) << strip();
}

void open_tab(const std::string& url, const std::string& title) {
    press_keys("ctrl+t");
    ASSERT_TRUE(wait_until([] { return strip().ends_with("*New Tab"); }));
    enter_address(url, title);
}

int panel_rows() {
    auto rows = chrome_value("document.querySelectorAll('.suggestions-overlay .suggestion').length",
                             "omni-main");
    return rows.is_number() ? rows.get<int>() : 0;
}

bool composited() {
    return chrome_value("window.__VESSARO_SHELL_CONFIG__?.composited", "omni-main") == Json(true);
}

// Types into the address field and waits for `rows` rows in the panel.
void suggest(const std::string& text, int rows) {
    ASSERT_TRUE(activate_window("main"));
    ASSERT_TRUE(focus_address_field());
    type_text(text);
    ASSERT_TRUE(wait_until([&] { return panel_rows() == rows; })) << panel_rows();
}

// The screen under the window's content area, the panel over it included.
void capture(const std::string& name) {
    point_in_window("main", {kShotSize.width - 4, kShotSize.height - 4});
    // Lets the toolbar's slide-in and the panel's first frame end.
    std::this_thread::sleep_for(800ms);
    const auto at = browser().windows.window_inner_position("main");
    const auto size = browser().windows.window_inner_size("main");
    ASSERT_TRUE(at && size);
    const std::string crop = std::to_string(static_cast<int>(size->width)) + "x" +
                             std::to_string(static_cast<int>(size->height)) + "+" +
                             std::to_string(static_cast<int>(at->x)) + "+" +
                             std::to_string(static_cast<int>(at->y));
    const std::string command = "import -window root -crop " + crop + " +repage '" +
                                shot_path(name).string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

class OmniboxShots : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new LoopbackServer;
        auto& server = *s_server;
        server.set_html("/tides", page("How tides work", "background:#f0f9ff;color:#0c4a6e",
                                       "<h1>How tides work</h1><p>The moon pulls the sea.</p>"));
        server.set_html("/tides/history", page("Tides through history", "background:#fff",
                                               "<h1>Tides through history</h1>"));
        server.set_html("/quiz", page("Why 2+2 is 4", "background:#fefce8;color:#422006",
                                      "<h1>Why 2+2 is 4</h1><p>Counting, slowly.</p>"));
        server.set_html(
            "/me", page("Your account", "background:#06000d;color:#ece9f8",
                        "<h1>Good evening, Ada</h1><p>Your browser follows the Space mood.</p>",
                        "<script>window.__VESSARO_BROWSER__ = {signedIn: true, name: 'Ada',"
                        " mood: 'space', mode: 'dark'};</script>"));
        ASSERT_TRUE(wait_for_chrome("main"));
        ASSERT_TRUE(activate_window("main"));
        browser().windows.set_window_size("main", kShotSize, shell::Unit::Logical);
        // A recent address, a tab about tides and one about sums.
        enter_address(server.url("/tides/history"), "Tides through history");
        press_keys("ctrl+l");
        enter_address(server.url("/quiz?answer=2+2"), "Why 2+2 is 4");
        open_tab(server.url("/tides"), "How tides work");
    }
    static void TearDownTestSuite() { delete s_server; }
    static inline LoopbackServer* s_server = nullptr;
};

TEST_F(OmniboxShots, SearchRowsInLightMode) {
    // Find, the open tab, three predictions and the recent address.
    suggest("tides", 6);
    if (!composited()) {
        // Without a compositing manager the panel draws square and opaque.
        capture("omnibox-uncomposited.png");
        press_keys("Escape");
        GTEST_SKIP() << "the composited shots need a compositing manager";
    }
    capture("omnibox-light.png");
    press_keys("Escape");
}

TEST_F(OmniboxShots, CalculatorRow) {
    if (!composited()) {
        GTEST_SKIP() << "needs a compositing manager";
    }
    // The result, the tab whose title holds the sum and the predictions.
    suggest("2+2", 5);
    press_keys("Down");
    capture("omnibox-calculator.png");
    press_keys("Escape");
}

TEST_F(OmniboxShots, SpaceMoodInDarkMode) {
    if (!composited()) {
        GTEST_SKIP() << "needs a compositing manager";
    }
    open_tab(s_server->url("/me"), "Your account");
    ASSERT_TRUE(wait_until(
        [] { return chrome_shows("document.documentElement.style.colorScheme === 'dark'"); }));
    suggest("tides", 6);
    press_keys("Down");
    press_keys("Down");
    capture("omnibox-space-dark.png");
    press_keys("Escape");
}

}  // namespace
}  // namespace vessaro::test

int main(int argc, char** argv) {
    using namespace vessaro;
    const std::string origin = test::start_service_standin();
    if (origin.empty()) {
        return 1;
    }
    // The stand-in plays the service, and 127.0.0.1 its host.
    Config config = vessaro::config();
    config.service_origin = origin;
    config.trust_loopback_hosts = true;
    set_config(config);
    const int status = test::run_browser_tests(argc, argv);
    test::stop_service_standin();
    return status;
}
