// The keys and mouse buttons of the browser window, pressed and clicked on the session's display
// (xdotool) as a user does, with a page or the chrome holding the keyboard focus: history,
// reloads, tab switching, zoom, links opened in the background, the middle button on the strip,
// Escape in the address field and a new window.
//
// The tests are one walk through one window, in order: each starts from the tabs the one
// before it left.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "support/browser_harness.h"
#include "support/chrome_driving.h"
#include "support/desktop_input.h"
#include "support/loopback_server.h"
#include "support/tab_driving.h"

namespace vessaro::test {
namespace {

std::string address_text() {
    auto text = chrome_value("document.querySelector('.address-field')?.value ?? null");
    return text.is_string() ? text.get<std::string>() : "<none>";
}

std::string path_of(const std::string& id) {
    auto path = eval("tab-" + id, "location.host + location.pathname", 5s);
    return path && path->is_string() ? path->get<std::string>() : "<unreadable>";
}

// The level stays -1 when the view can't be reached. No test expects that value, so a missing tab
// fails the comparison instead of passing as some real zoom.
double zoom_of(const std::string& id) {
    double level = -1;
    with_tab_view(id, [&](WebKitWebView* view) { level = webkit_web_view_get_zoom_level(view); });
    return level;
}

// Polls, because a key press returns before the browser has acted on it. The tolerance absorbs
// floating-point error and is far smaller than the gap between neighbouring levels such as 1.0 and
// 1.1.
bool zoom_is(const std::string& id, double level) {
    return wait_until([&] { return std::abs(zoom_of(id) - level) < 0.001; });
}

// A point of the tab's page in window coordinates: `selector`'s middle, or the page's bottom
// middle, where the test pages have nothing.
// The toolbar is hidden first: a finished load hides it, and the page moves up when it goes.
std::optional<shell::Point> in_page(const std::string& id, const std::string& selector = "") {
    // The content area starts under the 40 px strip and its 1 px border.
    constexpr double kContentTop = 41;
    if (!wait_until([&] {
            auto placed = web_view_placement("tab-" + id);
            return !toolbar_revealed() && placed && placed->y == kContentTop;
        })) {
        return std::nullopt;
    }
    // Read again, since the placement in the wait was local to its lambda; the view may have gone
    // in between, hence the second check.
    auto placed = web_view_placement("tab-" + id);
    if (!placed) {
        return std::nullopt;
    }
    if (selector.empty()) {
        // 40 px above the bottom edge: a view at (0, 41) sized 800 by 600 gives (400, 601).
        return shell::Point{placed->x + placed->width / 2, placed->y + placed->height - 40};
    }
    // The rectangle is relative to the page, so the view's own origin is added. With the view at
    // (0, 41), a link at (8, 8) sized 784 by 60 gives (400, 79).
    auto rect = element_rect("tab-" + id, selector);
    if (!rect) {
        return std::nullopt;
    }
    return shell::Point{placed->x + rect->x + rect->width / 2,
                        placed->y + rect->y + rect->height / 2};
}

// Clicks the page's empty part, which gives it the keyboard focus.
void focus_page(const std::string& id) {
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but
    // carries on with its next statement.
    auto at = in_page(id);
    ASSERT_TRUE(at);
    click_in_window("main", *at);
    ASSERT_TRUE(wait_until([&] { return page_has_focus(id) && !toolbar_revealed(); }));
}

// The address field must already have the keyboard focus, so callers wait for
// address_field_focused() first. Return is pressed only once the typing has succeeded.
void enter_address(const std::string& url) {
    ASSERT_TRUE(type_address(url)) << address_text();
    press_keys("Return");
}

// The server and the browser window outlive each test, and the strip one test leaves is the
// precondition of the next. A test picked out alone with a filter therefore lacks the tabs it
// asserts at its start, and a new test must restore the strip it found or the later ones need new
// expectations.
class Keys : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new LoopbackServer;
        // Block links with large text and padding are stacked without overlapping, so the middle
        // of each is a sure target, and the page below them stays empty for in_page() without a
        // selector.
        const char* style = "<style>a{display:block;font-size:32px;padding:12px}</style>";
        s_server->set_html("/one", std::string("<!doctype html><title>One</title>") + style +
                                       "<a id=two href='/two'>Two</a>"
                                       "<a id=three href='/three'>Three</a>");
        s_server->set_html("/two", "<!doctype html><title>Two</title><h1>Two</h1>");
        s_server->set_html("/three", "<!doctype html><title>Three</title><h1>Three</h1>");
        ASSERT_TRUE(wait_for_chrome("main"));
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    static LoopbackServer& server() { return *s_server; }
    // "127.0.0.1:port", as a page's location shows the server.
    static std::string server_host() {
        std::string root = server().url("/");
        return root.substr(std::string("http://").size(),
                           root.size() - std::string("http://").size() - 1);
    }
    static inline LoopbackServer* s_server = nullptr;
};

TEST_F(Keys, AltArrowsAndTheMouseHistoryButtonsStepThroughTheTabsHistory) {
    ASSERT_TRUE(activate_window("main"));
    // Nothing has been clicked yet: the window must come up with the address field focused, or the
    // typed address would go elsewhere.
    ASSERT_TRUE(wait_until(address_field_focused)) << strip();
    enter_address(server().url("/one"));
    ASSERT_TRUE(wait_until([] { return strip() == "*One"; })) << strip();
    const std::string id = tab_id(0);
    auto link = in_page(id, "#two");
    ASSERT_TRUE(link);
    click_in_window("main", *link);
    ASSERT_TRUE(wait_until([&] { return path_of(id) == server_host() + "/two"; })) << path_of(id);
    // The history keys are meant to be pressed with the page holding the focus, so wait until the
    // new document has it.
    ASSERT_TRUE(wait_until([&] { return page_has_focus(id); }));

    const std::string host = server_host();
    press_keys("alt+Left");
    EXPECT_TRUE(wait_until([&] { return path_of(id) == host + "/one"; })) << path_of(id);
    press_keys("alt+Right");
    EXPECT_TRUE(wait_until([&] { return path_of(id) == host + "/two"; })) << path_of(id);

    // An empty point on both pages, so one position serves both presses and neither can land on a
    // link.
    auto middle = in_page(id);
    ASSERT_TRUE(middle);
    // On X11, buttons 8 and 9 are the mouse's back and forward buttons.
    click_in_window("main", *middle, 8);
    EXPECT_TRUE(wait_until([&] { return path_of(id) == host + "/one"; })) << path_of(id);
    click_in_window("main", *middle, 9);
    EXPECT_TRUE(wait_until([&] { return path_of(id) == host + "/two"; })) << path_of(id);
    EXPECT_TRUE(wait_until([] { return strip() == "*Two"; })) << strip();
}

TEST_F(Keys, F5ReloadsAndControlF5ReloadsPastTheCache) {
    const std::string id = tab_id(0);
    ASSERT_TRUE(page_has_focus(id));
    // Earlier tests have already fetched this path, so reloads are counted from here. Waiting for
    // exactly one more request also makes sure that back() below is the request this key caused.
    const size_t before = server().requests_for("/two").size();
    press_keys("F5");
    ASSERT_TRUE(wait_until([&] { return server().requests_for("/two").size() == before + 1; }));
    EXPECT_NE(server().requests_for("/two").back().headers["cache-control"], "no-cache");
    press_keys("ctrl+F5");
    ASSERT_TRUE(wait_until([&] { return server().requests_for("/two").size() == before + 2; }));
    auto hard = server().requests_for("/two").back().headers;
    EXPECT_EQ(hard["cache-control"], "no-cache");
    EXPECT_EQ(hard["pragma"], "no-cache");
}

TEST_F(Keys, TabKeysSwitchTabsWhileThePageHasTheKeyboardFocus) {
    for (const char* path : {"/three", "/one"}) {
        const size_t before = tab_ids().size();
        press_keys("ctrl+t");
        // Both conditions matter: the count shows that the tab exists, and the focus shows that
        // the address typed next will go into its field.
        ASSERT_TRUE(wait_until([&] {
            return tab_ids().size() == before + 1 && address_field_focused();
        })) << strip();
        enter_address(server().url(path));
    }
    ASSERT_TRUE(wait_until([] { return strip() == "Two | Three | *One"; })) << strip();
    focus_page(tab_id(2));

    struct Step {
        const char* keys;
        const char* strip;
    };
    // Each row starts from the strip the row before it left; the star marks the active tab.
    // Page_Down and Tab wrap from the last tab to the first, shift+Tab wraps back, ctrl+9 picks
    // the last tab although there are only three, and ctrl+5, with no fifth tab, changes nothing.
    const Step steps[] = {
        {"ctrl+Page_Up", "Two | *Three | One"},   {"ctrl+Page_Down", "Two | Three | *One"},
        {"ctrl+Page_Down", "*Two | Three | One"}, {"ctrl+shift+Tab", "Two | Three | *One"},
        {"ctrl+Tab", "*Two | Three | One"},       {"ctrl+Tab", "Two | *Three | One"},
        {"ctrl+9", "Two | Three | *One"},         {"ctrl+1", "*Two | Three | One"},
        {"ctrl+3", "Two | Three | *One"},         {"ctrl+5", "Two | Three | *One"},
    };
    for (const Step& step : steps) {
        press_keys(step.keys);
        EXPECT_TRUE(wait_until([&] { return strip() == step.strip; }))
            << step.keys << ": " << strip();
    }
}

TEST_F(Keys, ControlPlusMinusZeroAndTheWheelZoomEachSiteOfTheTab) {
    ASSERT_EQ(strip(), "Two | Three | *One");
    const std::string id = tab_id(2);
    focus_page(id);
    ASSERT_TRUE(zoom_is(id, 1.0));
    press_keys("ctrl+plus");
    EXPECT_TRUE(zoom_is(id, 1.1)) << zoom_of(id);
    // The plus key without Shift must zoom in as well. The steps are uneven, 1.0 to 1.1 to 1.25,
    // so a level is a place in a list and not a fixed increment.
    press_keys("ctrl+equal");
    EXPECT_TRUE(zoom_is(id, 1.25)) << zoom_of(id);
    press_keys("ctrl+minus");
    EXPECT_TRUE(zoom_is(id, 1.1)) << zoom_of(id);
    auto middle = in_page(id);
    ASSERT_TRUE(middle);
    // X11 reports the wheel as buttons: 4 is one notch up, 5 one notch down.
    click_in_window("main", *middle, 4, "ctrl");
    EXPECT_TRUE(zoom_is(id, 1.25)) << zoom_of(id);
    click_in_window("main", *middle, 5, "ctrl");
    EXPECT_TRUE(zoom_is(id, 1.1)) << zoom_of(id);
    press_keys("ctrl+0");
    EXPECT_TRUE(zoom_is(id, 1.0)) << zoom_of(id);
    // Leaves this site at 1.1, a level that can be told from the default when the tab moves to
    // another site and back.
    press_keys("ctrl+plus");
    ASSERT_TRUE(zoom_is(id, 1.1)) << zoom_of(id);
    // Other tabs keep their own zoom.
    EXPECT_TRUE(zoom_is(tab_id(1), 1.0));

    // Another site in the same tab shows at its own size; back on the first, its zoom returns.
    press_keys("ctrl+l");
    ASSERT_TRUE(wait_until(address_field_focused));
    enter_address(server().url("/two", "localhost"));
    EXPECT_TRUE(wait_until([&] { return path_of(id).starts_with("localhost:"); })) << path_of(id);
    EXPECT_TRUE(zoom_is(id, 1.0)) << zoom_of(id);
    press_keys("alt+Left");
    EXPECT_TRUE(wait_until([&] { return path_of(id).starts_with("127.0.0.1:"); })) << path_of(id);
    EXPECT_TRUE(zoom_is(id, 1.1)) << zoom_of(id);
    // Back to the default size, so the next tests find the page as they expect it.
    press_keys("ctrl+0");
    EXPECT_TRUE(zoom_is(id, 1.0)) << zoom_of(id);
}

TEST_F(Keys, MiddleAndControlClicksOnLinksOpenBackgroundTabsAndTheMiddleButtonClosesTabs) {
    ASSERT_TRUE(wait_until([] { return strip() == "Two | Three | *One"; })) << strip();
    const std::string one = tab_id(2);
    // Both points are taken once and reused for all four clicks. That works only because the links
    // open in the background and this page stays in view.
    auto two = in_page(one, "#two");
    auto three = in_page(one, "#three");
    ASSERT_TRUE(two && three);
    click_in_window("main", *two, 2);
    EXPECT_TRUE(wait_until([] { return strip() == "Two | Three | *One | Two"; })) << strip();
    click_in_window("main", *three, 1, "ctrl");
    EXPECT_TRUE(wait_until([] { return strip() == "Two | Three | *One | Two | Three"; }))
        << strip();
    // The page that was clicked stays where it was and in view.
    const std::string host = server_host();
    EXPECT_EQ(path_of(one), host + "/one");
    auto placed = web_view_placement("tab-" + one);
    ASSERT_TRUE(placed);
    EXPECT_GE(placed->x, 0);

    // Every press of the user's opens its link, however quickly they follow each other.
    click_in_window("main", *two, 2);
    click_in_window("main", *three, 2);
    EXPECT_TRUE(wait_until([] {
        return strip() == "Two | Three | *One | Two | Three | Two | Three";
    })) << strip();

    // The middle button on a tab in the strip closes it.
    for (const char* left :
         {"Two | Three | *One | Three | Two | Three", "Two | Three | *One | Two | Three",
          "Two | Three | *One | Three", "Two | Three | *One"}) {
        // nth-child counts from 1, so 4 is the first tab after "*One". Each close moves the next
        // tab into that place: Two, Three, Two, Three loses its first, then Three, Two, Three
        // loses its first, until the three original tabs remain.
        ASSERT_TRUE(click_chrome_element("main", ".tabs-area > .tab:nth-child(4)", 2));
        EXPECT_TRUE(wait_until([&] { return strip() == left; })) << strip();
    }
}

TEST_F(Keys, EscapeInTheAddressFieldRestoresTheAddressAndGivesThePageTheKeys) {
    ASSERT_EQ(strip(), "Two | Three | *One");
    const std::string id = tab_id(2);
    press_keys("ctrl+l");
    ASSERT_TRUE(wait_until([] { return toolbar_revealed() && address_field_focused(); }));
    // The edit must have reached the field before Escape, or there would be nothing to restore.
    type_text("not where we are");
    ASSERT_TRUE(wait_until([] { return address_text() == "not where we are"; })) << address_text();
    press_keys("Escape");
    // The toolbar goes away with the edit, and the keys go to the page.
    EXPECT_TRUE(wait_until([] { return !toolbar_revealed(); }));
    EXPECT_TRUE(wait_until([&] { return page_has_focus(id); }));
    press_keys("ctrl+l");
    ASSERT_TRUE(wait_until([] { return toolbar_revealed() && address_field_focused(); }));
    // The full URL is expected, not the typed text, which shows that Escape dropped the edit. The
    // Escape that follows covers the case where nothing was edited.
    EXPECT_EQ(address_text(), server().url("/one"));
    press_keys("Escape");
    EXPECT_TRUE(wait_until([&] { return !toolbar_revealed() && page_has_focus(id); }));
}

TEST_F(Keys, ThePagesMenuOpensALinkInANewTabOrInANewWindow) {
    ASSERT_EQ(strip(), "Two | Three | *One");
    const std::string id = tab_id(2);
    // The menu the page shows, as the engine's own stock actions (custom ones are ours).
    struct Shown {
        // The signal handler fills these lists on the browser's side while the test reads them
        // from its own thread, so each access takes the lock. The two vectors run in parallel:
        // index i describes the same menu item in both.
        std::mutex mutex;
        std::vector<WebKitContextMenuAction> actions;
        std::vector<bool> separators;
    };
    // Static because the handler is a captureless lambda, as a C callback must be, and because it
    // stays connected after this test's body has returned.
    static Shown shown;
    ASSERT_TRUE(with_tab_view(id, [](WebKitWebView* view) {
        // GObject runs handlers in the order they were connected, so this one sees the menu as the
        // earlier handlers left it.
        g_signal_connect(
            view, "context-menu",
            G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                           gpointer) -> gboolean {
                std::lock_guard lock(shown.mutex);
                shown.actions.clear();
                shown.separators.clear();
                for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
                    auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
                    shown.actions.push_back(webkit_context_menu_item_get_stock_action(entry));
                    shown.separators.push_back(webkit_context_menu_item_is_separator(entry));
                }
                // FALSE lets the menu open as usual; TRUE would suppress it, and the keys would
                // have nothing to act on.
                return FALSE;
            }),
            nullptr);
    }));
    // The keys that reach the nth of our items: one Down per item that is not a separator.
    const auto downs_to_custom = [&](int nth) {
        // Separators are skipped because the Down key skips them. For a stock item, a separator
        // and one custom item, nth = 1 gives "Down Down Return". With fewer than nth custom items
        // the result is empty.
        std::lock_guard lock(shown.mutex);
        std::string keys;
        int customs = 0;
        for (size_t i = 0; i < shown.actions.size(); ++i) {
            if (!shown.separators[i]) {
                keys += "Down ";
            }
            if (shown.actions[i] == WEBKIT_CONTEXT_MENU_ACTION_CUSTOM && ++customs == nth) {
                return keys + "Return";
            }
        }
        return std::string();
    };
    const auto right_click_link = [&] {
        {
            // Cleared before the click, so that the wait below can't be satisfied by the previous
            // menu's items. The lock is released before clicking because the handler needs it.
            std::lock_guard lock(shown.mutex);
            shown.actions.clear();
        }
        auto link = in_page(id, "#two");
        ASSERT_TRUE(link);
        click_in_window("main", *link, 3);
        ASSERT_TRUE(wait_until([&] {
            std::lock_guard lock(shown.mutex);
            return !shown.actions.empty();
        }));
    };

    right_click_link();
    {
        // This scope must end before downs_to_custom() runs: it locks the same mutex, which is not
        // recursive.
        std::lock_guard lock(shown.mutex);
        const auto& actions = shown.actions;
        // The engine's own new-window item must be gone, leaving the two custom items as the ways
        // to open the link elsewhere.
        EXPECT_EQ(std::count(actions.begin(), actions.end(),
                             WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW),
                  0);
        EXPECT_EQ(std::count(actions.begin(), actions.end(), WEBKIT_CONTEXT_MENU_ACTION_CUSTOM), 2);
    }
    // "Open Link in New Tab", then "Open Link in New Window".
    const std::string to_tab = downs_to_custom(1);
    ASSERT_FALSE(to_tab.empty());
    press_keys(to_tab);
    EXPECT_TRUE(wait_until([] { return strip() == "Two | Three | *One | Two"; })) << strip();

    // The labels from before the click are what lets new_browser_window() tell the new window from
    // those already open.
    const auto before = browser().windows.window_labels();
    right_click_link();
    press_keys(downs_to_custom(2));
    const std::string opened = new_browser_window(before);
    ASSERT_FALSE(opened.empty());
    ASSERT_TRUE(wait_for_chrome(opened));
    // The new window's one tab shows the link.
    EXPECT_TRUE(wait_until([&] {
        auto title = browser().windows.window_title(opened);
        return title && *title == "Two";
    })) << browser().windows.window_title(opened).value_or("");
    // The link went to the new window alone: the main strip still has just the tab added by the
    // first menu choice.
    EXPECT_EQ(strip(), "Two | Three | *One | Two");
    browser().windows.close_window(opened);
    ASSERT_TRUE(wait_until([&] { return !browser().windows.has_window(opened); }));
    // The closed window held the focus, so the main window is activated again. Closing the fourth
    // tab then restores the three-tab strip.
    ASSERT_TRUE(activate_window("main"));
    ASSERT_TRUE(click_chrome_element("main", ".tabs-area > .tab:nth-child(4)", 2));
    EXPECT_TRUE(wait_until([] { return strip() == "Two | Three | *One"; })) << strip();
}

TEST_F(Keys, ControlNOpensANewWindow) {
    const auto before = browser().windows.window_labels();
    // Goes to whichever window has the focus, which is the main one because the test before
    // activated it.
    press_keys("ctrl+n");
    const std::string opened = new_browser_window(before);
    ASSERT_FALSE(opened.empty());
    ASSERT_TRUE(wait_for_chrome(opened));
    browser().windows.close_window(opened);
    EXPECT_TRUE(wait_until([&] { return !browser().windows.has_window(opened); }));
}

}  // namespace
}  // namespace vessaro::test

int main(int argc, char** argv) {
    using namespace vessaro;
    return test::run_browser_tests(argc, argv, test::record_main_chrome);
}
