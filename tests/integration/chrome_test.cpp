// The browser window's chrome in the running browser, driven as a user drives it: real keys
// and clicks on the session's display (xdotool), pages from a loopback server, and what the
// strip, the window and the shell's tab web views show.
//
// The tests are one walk through one window, in order: each starts from the tabs the one
// before it left.

#include <gtest/gtest.h>

#include <thread>

#include "base/config.h"
#include "support/browser_harness.h"
#include "support/chrome_driving.h"
#include "support/desktop_input.h"
#include "support/loopback_server.h"
#include "support/tab_driving.h"

namespace vessaro::test {
namespace {

// What a tab shows as its icon: "spinner", "warning", "globe", "logo" or the icon image's URL.
std::string tab_icon(int index) {
    auto icon =
        eval("main", "(() => { const t = document.querySelectorAll('.tab-strip [role=tab]')[" +
                         std::to_string(index) +
                         "]; if (!t) return '';"
                         R"( const img = t.querySelector('img.tab-icon');
        if (img) return img.src.includes('logo') ? 'logo' : img.src;
        const svg = t.querySelector('svg.tab-icon').classList;
        return svg.contains('spin') ? 'spinner' : svg.contains('icon-danger') ? 'warning' : 'globe'; })())");
    return icon && icon->is_string() ? icon->get<std::string>() : "<unreadable>";
}

std::optional<double> web_view_y(const std::string& id) {
    auto placed = web_view_placement("tab-" + id);
    return placed ? std::optional(placed->y) : std::nullopt;
}

bool parked(const std::string& id) {
    return web_view_parked("tab-" + id);
}

// Types `url` into the focused address field and submits it. The keys reach the chrome's page
// in order, but the application menu's shortcuts take another road and may overtake keys the
// page has not handled yet, so the text is seen in the field before anything else is pressed.
void enter_address(const std::string& url) {
    ASSERT_TRUE(type_address(url))
        << chrome_value("document.querySelector('.address-field')?.value");
    press_keys("Return");
}

// Opens a new tab with Control+T and loads `url` from its address field, typed.
void open_tab_with_keys(const std::string& url) {
    ASSERT_TRUE(new_tab_with_keys() && strip().ends_with("*New Tab"))
        << strip() << ", focused window: " << browser().windows.focused_window().value_or("none")
        << ", chrome focus: "
        << chrome_value(
               "[document.hasFocus(), document.activeElement?.tagName, "
               "!!document.querySelector('.toolbar')]");
    enter_address(url);
    ASSERT_TRUE(wait_until([&] {
        return commands_named("create_tab").size() > 0 &&
               commands_named("create_tab").back()["url"] == url;
    })) << strip();
}

bool is_icon_data(const std::string& src) {
    return src.starts_with("data:image/png;base64,");
}

class ChromeWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new LoopbackServer;
        auto& server = *s_server;
        // A title that changes after the load and a declared icon.
        server.set_html(
            "/alpha",
            "<!doctype html><title>Alpha</title><link rel='icon' href='/alpha.png'>"
            "<script>setTimeout(() => { document.title = 'Alpha, later'; }, 1500);</script>"
            "<h1>Alpha</h1>");
        server.set("/alpha.png", {200, "image/png", solid_png(16, 0.88, 0.11, 0.28), {}});
        // No declared icon, and none at /favicon.ico either.
        server.set_html("/bravo", "<!doctype html><title>Bravo</title><h1>Bravo</h1>");
        server.set_html("/charlie",
                        "<!doctype html><title>Charlie</title><link rel='icon' href='/charlie.png'>"
                        "<h1>Charlie</h1>");
        server.set("/charlie.png", {200, "image/png", solid_png(16, 0.05, 0.58, 0.53), {}});
        server.set_html("/me",
                        "<!doctype html><title>Your account</title><script>"
                        "window.__VESSARO_BROWSER__ = {signedIn: true, name: 'Ada', mood: 'space', "
                        "mode: 'dark'};"
                        "</script><h1>Signed in</h1>");
        ASSERT_TRUE(wait_for_chrome("main"));
        ASSERT_TRUE(
            eval("main",
                 "window.__pageClicks = 0; window.__VESSARO_SHELL__.listen('tab://page-click',"
                 " () => { window.__pageClicks += 1; }); true"));
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    static LoopbackServer& server() { return *s_server; }
    static inline LoopbackServer* s_server = nullptr;
};

TEST_F(ChromeWindow, OpensTabsFromTheKeyboardAndShowsTheirTitlesAndIconsAsTheyArrive) {
    ASSERT_TRUE(activate_window("main"));
    // The window starts with a start tab whose address field has the focus.
    ASSERT_TRUE(wait_until(address_field_focused)) << strip();
    EXPECT_EQ(strip(), "*New Tab");
    EXPECT_EQ(tab_icon(0), "logo");
    enter_address(server().url("/alpha"));
    // The title changes 1.5 s after the load.
    ASSERT_TRUE(wait_until([] { return strip().starts_with("*Alpha"); })) << strip();
    open_tab_with_keys(server().url("/bravo"));
    open_tab_with_keys(server().url("/charlie"));

    EXPECT_TRUE(wait_until([] { return strip() == "Alpha, later | Bravo | *Charlie"; })) << strip();
    // The icons the tabs' engines loaded arrive as PNG data; the chrome loads no icon address.
    EXPECT_TRUE(wait_until([] { return is_icon_data(tab_icon(0)); })) << tab_icon(0);
    // The default icon is missing, so the tab falls back to the globe.
    EXPECT_TRUE(wait_until([] { return tab_icon(1) == "globe"; })) << tab_icon(1);
    EXPECT_TRUE(wait_until([] { return is_icon_data(tab_icon(2)); })) << tab_icon(2);
    EXPECT_NE(tab_icon(0), tab_icon(2));
    EXPECT_TRUE(wait_until([] { return browser().windows.window_title("main") == "Charlie"; }));
    ASSERT_EQ(tab_ids().size(), 3u);
    for (const auto& id : tab_ids()) {
        EXPECT_TRUE(browser().web_views.has_web_view("tab-" + id));
    }
}

TEST_F(ChromeWindow, SwitchesTabsWithControlTabAndWithClicksOnTheStrip) {
    ASSERT_EQ(strip(), "Alpha, later | Bravo | *Charlie");
    const size_t menu_before = menu_actions().size();
    press_keys("ctrl+Tab");
    ASSERT_TRUE(wait_until([] { return strip() == "*Alpha, later | Bravo | Charlie"; })) << strip();
    // Control+Tab is an application accelerator, so that it works from a page as well.
    EXPECT_EQ(menu_actions().size(), menu_before + 1);
    EXPECT_EQ(menu_actions().back(), "next_tab");
    const std::string alpha = tab_id(0);
    const std::string bravo = tab_id(1);
    const std::string charlie = tab_id(2);
    EXPECT_TRUE(wait_until([&] { return !parked(alpha) && parked(bravo) && parked(charlie); }));

    ASSERT_TRUE(click_chrome_element("main", ".tabs-area > .tab:nth-child(2)"));
    ASSERT_TRUE(wait_until([] { return strip() == "Alpha, later | *Bravo | Charlie"; })) << strip();
    EXPECT_TRUE(wait_until([&] { return parked(alpha) && !parked(bravo) && parked(charlie); }));
    EXPECT_TRUE(wait_until([] { return browser().windows.window_title("main") == "Bravo"; }));
    // The shown tab covers the content area: the whole window under the 40 px strip and its
    // 1 px border.
    auto window = browser().windows.window_inner_size("main");
    auto placed = web_view_placement("tab-" + bravo);
    ASSERT_TRUE(window && placed);
    EXPECT_EQ(placed->x, 0);
    EXPECT_EQ(placed->y, 41);
    EXPECT_EQ(placed->width, window->width);
    EXPECT_EQ(placed->height, window->height - 41);
}

TEST_F(ChromeWindow, RevealingTheToolbarMovesTheTabDownByItsHeightAndAClickInThePageHidesIt) {
    const std::string bravo = tab_id(1);
    ASSERT_FALSE(toolbar_revealed());
    const auto y = web_view_y(bravo);
    ASSERT_TRUE(y);

    // A click on the active tab reveals the toolbar, and another hides it.
    ASSERT_TRUE(click_chrome_element("main", ".tab-active"));
    ASSERT_TRUE(wait_until(toolbar_revealed));
    EXPECT_TRUE(wait_until([&] { return web_view_y(bravo) == *y + 44; }))
        << web_view_y(bravo).value_or(-1);
    EXPECT_TRUE(chrome_shows(
        "document.querySelector('main.content').classList.contains('content-revealing')"));
    ASSERT_TRUE(click_chrome_element("main", ".tab-active"));
    ASSERT_TRUE(wait_until([] { return !toolbar_revealed(); }));
    EXPECT_TRUE(wait_until([&] { return web_view_y(bravo) == *y; }));

    // While revealed over a web tab, the page-dismiss watch hears a press in the page even
    // when the keyboard focus stays in the chrome: here the tab watch script's count of the
    // user's presses goes up as a press would make it, and no focus moves.
    press_keys("ctrl+l");
    ASSERT_TRUE(wait_until(toolbar_revealed));
    EXPECT_TRUE(wait_until([&] { return web_view_y(bravo) == *y + 44; }));
    ASSERT_TRUE(wait_until([&] {
        auto armed = commands_named("arm_page_dismiss");
        return !armed.empty() && armed.back()["id"] == bravo;
    }));
    const Json clicks_before = chrome_value("window.__pageClicks");
    ASSERT_TRUE(eval_in_shell_world("tab-" + bravo, "window.__VESSARO_PAGEDOWN__ += 1; true"));
    EXPECT_TRUE(wait_until([] { return !toolbar_revealed(); }));
    EXPECT_EQ(chrome_value("window.__pageClicks"), clicks_before.get<int>() + 1);
    EXPECT_TRUE(wait_until([&] { return web_view_y(bravo) == *y; }));

    // A real click in the page hides it too, and leaves the keyboard focus in the page. The
    // click waits for the watch to be armed again.
    const size_t arms = commands_named("arm_page_dismiss").size();
    press_keys("ctrl+l");
    ASSERT_TRUE(wait_until(toolbar_revealed));
    ASSERT_TRUE(wait_until([&] {
        auto armed = commands_named("arm_page_dismiss");
        return armed.size() > arms && armed.back()["id"] == bravo;
    }));
    ASSERT_TRUE(wait_until([&] { return web_view_y(bravo) == *y + 44; }));
    auto placed = web_view_placement("tab-" + bravo);
    ASSERT_TRUE(placed);
    click_in_window("main", {placed->x + placed->width / 2, placed->y + placed->height / 2});
    EXPECT_TRUE(wait_until([] { return !toolbar_revealed(); }));
    EXPECT_TRUE(wait_until([&] { return web_view_y(bravo) == *y; }));
    EXPECT_TRUE(wait_until([&] { return page_has_focus(bravo); }));
}

TEST_F(ChromeWindow, MenuAcceleratorsActOnTheWindowWhileAPageHasTheKeyboardFocus) {
    ASSERT_EQ(strip(), "Alpha, later | *Bravo | Charlie");
    const std::string bravo = tab_id(1);
    ASSERT_TRUE(page_has_focus(bravo));
    const size_t menu_before = menu_actions().size();

    // The click waits for the page-dismiss watch and for the page to settle below the toolbar,
    // as in the test before.
    const auto y = web_view_y(bravo);
    ASSERT_TRUE(y);
    const size_t arms = commands_named("arm_page_dismiss").size();
    press_keys("ctrl+l");
    EXPECT_TRUE(wait_until(toolbar_revealed));
    ASSERT_TRUE(wait_until([&] {
        auto armed = commands_named("arm_page_dismiss");
        return armed.size() > arms && armed.back()["id"] == bravo;
    }));
    ASSERT_TRUE(wait_until([&] { return web_view_y(bravo) == *y + 44; }));
    auto placed = web_view_placement("tab-" + bravo);
    ASSERT_TRUE(placed);
    click_in_window("main", {placed->x + placed->width / 2, placed->y + placed->height / 2});
    ASSERT_TRUE(wait_until([] { return !toolbar_revealed(); }));

    press_keys("ctrl+t");
    EXPECT_TRUE(wait_until([] { return strip() == "Alpha, later | Bravo | Charlie | *New Tab"; }))
        << strip();
    EXPECT_TRUE(toolbar_revealed());
    // Control+W closes the start tab again; its left neighbour becomes active.
    press_keys("ctrl+w");
    EXPECT_TRUE(wait_until([] { return strip() == "Alpha, later | Bravo | *Charlie"; })) << strip();

    const std::vector<std::string> expected = {"focus_address", "new_tab", "close_tab"};
    auto actions = menu_actions();
    EXPECT_EQ(
        std::vector<std::string>(actions.begin() + static_cast<long>(menu_before), actions.end()),
        expected);
}

TEST_F(ChromeWindow, ClosingTheActiveTabActivatesItsLeftNeighbourOrTheTabTakingItsPlace) {
    ASSERT_EQ(strip(), "Alpha, later | Bravo | *Charlie");
    const std::string alpha = tab_id(0);
    const std::string bravo = tab_id(1);
    const std::string charlie = tab_id(2);

    // The middle tab: its left neighbour becomes active.
    ASSERT_TRUE(click_chrome_element("main", ".tabs-area > .tab:nth-child(2)"));
    ASSERT_TRUE(wait_until([] { return strip() == "Alpha, later | *Bravo | Charlie"; })) << strip();
    press_keys("ctrl+w");
    EXPECT_TRUE(wait_until([] { return strip() == "*Alpha, later | Charlie"; })) << strip();
    EXPECT_TRUE(wait_until([&] { return !browser().web_views.has_web_view("tab-" + bravo); }));
    EXPECT_TRUE(wait_until([&] { return !parked(alpha); }));

    // The first tab: the tab taking its place becomes active.
    press_keys("ctrl+w");
    EXPECT_TRUE(wait_until([] { return strip() == "*Charlie"; })) << strip();
    EXPECT_TRUE(wait_until([&] { return !browser().web_views.has_web_view("tab-" + alpha); }));
    EXPECT_TRUE(wait_until([&] { return !parked(charlie); }));
    EXPECT_TRUE(browser().web_views.has_web_view("tab-" + charlie));
}

TEST_F(ChromeWindow, AFailedLoadShowsTheErrorPageWithTheTabsWebViewOutOfTheWay) {
    ASSERT_EQ(strip(), "*Charlie");
    const std::string url = "http://127.0.0.1:" + std::to_string(closed_port()) + "/";
    open_tab_with_keys(url);
    const std::string failed = tab_id(1);
    ASSERT_TRUE(wait_until([] { return tab_icon(1) == "warning"; })) << tab_icon(1);
    EXPECT_TRUE(wait_until([&] { return parked(failed); }));
    EXPECT_TRUE(chrome_shows(
        "document.querySelector('.error-page h1')?.textContent === \"This page didn't load\""));
    EXPECT_EQ(chrome_value("document.querySelector('.error-page .error-url')?.textContent"), url);
    EXPECT_EQ(chrome_value("document.querySelector('.error-page button')?.textContent"),
              "Try again");
    const Json tooltip =
        chrome_value("document.querySelectorAll('.tab-strip [role=tab]')[1].title");
    // Title, address and reason, each on a line of its own.
    EXPECT_TRUE(tooltip.is_string() &&
                tooltip.get<std::string>().starts_with("127.0.0.1\n" + url + "\n"))
        << tooltip;

    // The address row stays revealed after the failed load. Hiding and revealing it moves the
    // content area; the web view stays out of the way of the error page all the while.
    ASSERT_TRUE(toolbar_revealed());
    const size_t moves = commands_named("set_content_bounds").size();
    for (int i = 0; i < 2; i += 1) {
        const size_t shows = commands_named("show_tab").size();
        ASSERT_TRUE(click_chrome_element("main", ".tab-active"));
        ASSERT_TRUE(wait_until([&] { return toolbar_revealed() == (i == 1); }));
        // A bounds update would go out in the frame after the change.
        ASSERT_TRUE(call_async(
            "main",
            "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));"));
        std::this_thread::sleep_for(200ms);
        EXPECT_TRUE(parked(failed));
        const auto bounds = commands_named("set_content_bounds");
        for (size_t at = moves; at < bounds.size(); at += 1) {
            EXPECT_NE(bounds[at]["activeId"], failed);
        }
        EXPECT_EQ(commands_named("show_tab").size(), shows);
    }
    ASSERT_TRUE(click_chrome_element("main", ".tab-active"));
    ASSERT_TRUE(wait_until([] { return !toolbar_revealed(); }));

    // "Try again" loads the address anew; the port is still closed, so the error comes back.
    const size_t loads = commands_named("navigate_tab").size();
    ASSERT_TRUE(click_chrome_element("main", ".error-page button"));
    ASSERT_TRUE(wait_until([&] { return commands_named("navigate_tab").size() == loads + 1; }));
    EXPECT_EQ(commands_named("navigate_tab").back(), (Json{{"id", failed}, {"url", url}}));
    EXPECT_TRUE(wait_until([] {
        return tab_icon(1) == "warning" && chrome_shows("!!document.querySelector('.error-page')");
    })) << tab_icon(1);
    EXPECT_TRUE(wait_until([&] { return parked(failed); }));
}

TEST_F(ChromeWindow, ASignedInServicePageTurnsTheChromeToItsMoodAndMode) {
    ASSERT_EQ(chrome_value("document.documentElement.style.colorScheme"), "light");
    // The failed tab navigates to the service's account page.
    press_keys("ctrl+l");
    ASSERT_TRUE(wait_until(address_field_focused));
    enter_address(server().url("/me"));
    EXPECT_TRUE(wait_until([] { return strip() == "Charlie | *Your account"; })) << strip();
    EXPECT_TRUE(wait_until([] {
        return chrome_value("document.documentElement.style.colorScheme") == "dark" &&
               chrome_shows(
                   "document.documentElement.style.getPropertyValue('--chrome-bg').includes('#"
                   "050008')");
    }));
    EXPECT_TRUE(wait_until([] {
        auto colours = commands_named("set_overscroll_color");
        return !colours.empty() && colours.back()["color"] == "#050008";
    }));
}

}  // namespace
}  // namespace vessaro::test

int main(int argc, char** argv) {
    using namespace vessaro;
    // 127.0.0.1 plays the service's host.
    Config config = vessaro::config();
    config.trust_loopback_hosts = true;
    set_config(config);
    return test::run_browser_tests(argc, argv, test::record_main_chrome);
}
