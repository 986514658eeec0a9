// The address row in the running browser, driven as a user drives it with real keys and clicks
// (xdotool): the field follows where the tab is (form submits, redirects, fragment jumps,
// history.pushState) but never overwrites what the user is typing, Back and Forward are enabled
// only where the tab's history goes, the page takes the keyboard focus once an address typed
// and entered commits, and a start tab keeps its field.
//
// The tests are one walk through one window, in order: each starts from the tab the one
// before it left.

#include <gtest/gtest.h>

#include "support/browser_harness.h"
#include "support/chrome_driving.h"
#include "support/desktop_input.h"
#include "support/loopback_server.h"
#include "support/tab_driving.h"

namespace vessaro::test {
namespace {

std::string active_tab() {
    const auto shows = commands_named("show_tab");
    return shows.empty() ? "" : shows.back().value("id", "");
}

Json address_text() {
    return chrome_value("document.querySelector('.address-field')?.value ?? null");
}

// Whether the toolbar button with this label is disabled: true, false, or null when not shown.
Json button_disabled(const std::string& label) {
    return chrome_value("document.querySelector('.toolbar [aria-label=" + label +
                        "]')?.disabled ?? null");
}

// The addresses "tab://url" brought the main window's chrome for a tab, in order.
std::vector<std::string> reported_urls(const std::string& id) {
    std::vector<std::string> urls;
    auto seen = eval("main", "window.__tabUrls", 5s);
    if (seen && seen->is_array()) {
        for (const auto& payload : *seen) {
            if (payload.value("tabId", "") == id) {
                urls.push_back(payload.value("url", ""));
            }
        }
    }
    return urls;
}

bool reported(const std::string& id, const std::string& url) {
    const auto urls = reported_urls(id);
    return std::find(urls.begin(), urls.end(), url) != urls.end();
}

// Whether the tab's web view lies where the chrome's content area now is, and its page has
// been laid out at that size: the address row coming or going moves and resizes it a few
// frames later.
bool in_place(const std::string& id) {
    auto placed = web_view_placement("tab-" + id);
    return placed &&
           chrome_value("document.querySelector('main.content').getBoundingClientRect().y") ==
               Json(placed->y) &&
           in_tab(id, "innerHeight") == Json(placed->height);
}

// Clicks the middle of an element of the tab's page, as the pointer would, once the web view
// is in place.
bool click_in_page(const std::string& id, const std::string& selector) {
    if (!wait_until([&] { return in_place(id); })) {
        return false;
    }
    auto rect = element_rect("tab-" + id, selector);
    auto placed = web_view_placement("tab-" + id);
    if (!rect || !placed) {
        return false;
    }
    click_in_window(
        "main", {placed->x + rect->x + rect->width / 2, placed->y + rect->y + rect->height / 2});
    return true;
}

// Types into the focused address field and submits it, once the text is seen there (keys
// reach the chrome in order, but the menu's shortcuts may overtake them).
void enter_address(const std::string& text) {
    type_text(text);
    ASSERT_TRUE(wait_until([&] { return address_text() == text; })) << address_text();
    press_keys("Return");
}

// Whether the active tab has finished loading the page with this title: a finished load hides
// the address row, so the row is revealed only after it.
bool active_tab_ready(const std::string& title) {
    return chrome_shows(
        "(() => { const t = document.querySelector('.tab-strip .tab-active');"
        " return !!t && t.querySelector('.tab-title')?.textContent === '" +
        title + "' && !t.querySelector('svg.spin'); })()");
}

// Reveals the address row with Control+L, as the user does to read or edit the address.
void reveal_with_keys() {
    press_keys("ctrl+l");
    ASSERT_TRUE(wait_until([] { return toolbar_revealed() && address_field_focused(); }));
}

// Hides a revealed row again with a click on a blank part of the page (which then has the focus),
// at its bottom: the suggestion panel may cover the top of the page while the field is focused.
void hide_with_page_click(const std::string& id) {
    ASSERT_TRUE(click_in_page(id, "#blank"));
    ASSERT_TRUE(wait_until([] { return !toolbar_revealed(); }));
    ASSERT_TRUE(wait_until([&] { return page_has_focus(id); }));
}

// A loopback port nothing listens on.
std::string page(const std::string& title, const std::string& body) {
    return "<!doctype html><title>" + title +
           "</title><style>body{margin:0;font:16px sans-serif}"
           "#blank{position:fixed;right:0;bottom:0;width:120px;height:80px}</style>" +
           body + "<div id=blank></div>";
}

class AddressRow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new LoopbackServer;
        auto& server = *s_server;
        server.set_html("/form.html", page("Form",
                                           "<form action='/thanks.html'><input name=name value=ada>"
                                           "<button id=send>Send</button></form>"));
        server.set_html("/thanks.html", page("Thanks", "<h1>Thanks</h1>"));
        server.set("/sub", {301, "text/html", "", {{"Location", "/sub/"}}});
        server.set_html("/sub/", page("Sub", "<h1>Sub</h1>"));
        server.set_html("/story.html",
                        page("Story",
                             "<a id=jump href='#end'>To the end</a>"
                             "<button id=push onclick=\"history.pushState({}, '', "
                             "'/story/2.html')\">Next part</button>"
                             "<div style='height:3000px'></div><h2 id=end>End</h2>"));
        server.set_html("/long.html",
                        page("Long", "<h1>Long</h1><div style='height:5000px'></div>"));
        ASSERT_TRUE(wait_for_chrome("main"));
        ASSERT_TRUE(eval("main",
                         "window.__tabUrls = []; window.__VESSARO_SHELL__.listen('tab://url',"
                         " (e) => window.__tabUrls.push(e.payload)); true"));
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    static LoopbackServer& server() { return *s_server; }
    static inline LoopbackServer* s_server = nullptr;
};

TEST_F(AddressRow, AStartTabKeepsItsFieldVisibleAndFocusedWhateverIsClicked) {
    ASSERT_TRUE(activate_window("main"));
    ASSERT_TRUE(wait_until(address_field_focused));
    // The start tab has no history either way.
    EXPECT_EQ(button_disabled("Back"), true);
    EXPECT_EQ(button_disabled("Forward"), true);
    // Stray clicks on the start page's margins, where nothing takes the focus, and one on the
    // active tab leave the field shown and focused, and typing goes into it.
    const auto content = element_rect("main", "main.content");
    ASSERT_TRUE(content);
    click_in_window("main", {content->x + 30, content->y + content->height - 30});
    ASSERT_TRUE(click_chrome_element("main", ".tab-active"));
    click_in_window("main", {content->x + content->width - 30, content->y + 30});
    EXPECT_TRUE(wait_until([] { return toolbar_revealed() && address_field_focused(); }));
    type_text("abc");
    EXPECT_TRUE(wait_until([] { return address_text() == "abc"; })) << address_text();
    EXPECT_TRUE(toolbar_revealed());
    for (int i = 0; i < 3; ++i) {
        press_keys("BackSpace");
    }
    ASSERT_TRUE(wait_until([] { return address_text() == ""; })) << address_text();
}

TEST_F(AddressRow, EnterThenPageDownScrollsThePageThatLoaded) {
    const std::string url = server().url("/long.html");
    enter_address(url);
    ASSERT_TRUE(wait_until([] { return !active_tab().empty(); }));
    const std::string id = active_tab();
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(wait_until([&] { return in_tab(id, "location.pathname") == "/long.html"; }));
    ASSERT_TRUE(wait_until([] { return active_tab_ready("Long"); }));
    // The page took the keyboard focus when it committed: no click is needed to scroll it.
    ASSERT_TRUE(wait_until([&] { return page_has_focus(id); }));
    press_keys("Next");
    EXPECT_TRUE(wait_until([&] { return in_tab(id, "window.scrollY > 0") == true; }))
        << in_tab(id, "window.scrollY");
    // A first page has no history either way.
    reveal_with_keys();
    EXPECT_EQ(address_text(), url);
    EXPECT_EQ(button_disabled("Back"), true);
    EXPECT_EQ(button_disabled("Forward"), true);
    hide_with_page_click(id);
}

TEST_F(AddressRow, TheFieldShowsWhereAFormSubmitAndARedirectLed) {
    const std::string id = active_tab();
    reveal_with_keys();
    enter_address(server().url("/form.html"));
    ASSERT_TRUE(wait_until([&] { return in_tab(id, "location.pathname") == "/form.html"; }));
    ASSERT_TRUE(wait_until([] { return active_tab_ready("Form"); }));
    ASSERT_TRUE(wait_until([&] { return !toolbar_revealed(); }));
    ASSERT_TRUE(click_in_page(id, "#send"));
    const std::string thanks = server().url("/thanks.html?name=ada");
    ASSERT_TRUE(wait_until([&] { return reported(id, thanks); }));
    ASSERT_TRUE(wait_until([] { return active_tab_ready("Thanks"); }));
    reveal_with_keys();
    EXPECT_EQ(address_text(), thanks);
    // Back and Forward follow the tab's history.
    EXPECT_EQ(button_disabled("Back"), false);
    EXPECT_EQ(button_disabled("Forward"), true);

    // The server sends /sub on to /sub/.
    enter_address(server().url("/sub"));
    const std::string sub = server().url("/sub/");
    ASSERT_TRUE(wait_until([&] { return reported(id, sub); }));
    ASSERT_TRUE(wait_until([] { return active_tab_ready("Sub"); }));
    // Entered in a tab that showed a page, the new one takes the keyboard focus too.
    EXPECT_TRUE(wait_until([&] { return page_has_focus(id); }));
    ASSERT_TRUE(wait_until([&] { return !toolbar_revealed(); }));
    reveal_with_keys();
    EXPECT_EQ(address_text(), sub);
    hide_with_page_click(id);
}

TEST_F(AddressRow, TheFieldFollowsFragmentJumpsAndPushStateButNotWhileTheUserTypes) {
    const std::string id = active_tab();
    reveal_with_keys();
    enter_address(server().url("/story.html"));
    ASSERT_TRUE(wait_until([&] { return in_tab(id, "location.pathname") == "/story.html"; }));
    ASSERT_TRUE(wait_until([] { return active_tab_ready("Story"); }));
    ASSERT_TRUE(wait_until([&] { return !toolbar_revealed(); }));

    ASSERT_TRUE(click_in_page(id, "#jump"));
    const std::string end = server().url("/story.html#end");
    ASSERT_TRUE(wait_until([&] { return reported(id, end); }))
        << in_tab(id, "location.href") << " " << Json(reported_urls(id)).dump();
    reveal_with_keys();
    EXPECT_EQ(address_text(), end);
    hide_with_page_click(id);

    ASSERT_TRUE(in_tab(id, "scrollTo(0, 0); true") == true);
    ASSERT_TRUE(click_in_page(id, "#push"));
    const std::string part = server().url("/story/2.html");
    ASSERT_TRUE(wait_until([&] { return reported(id, part); }));
    reveal_with_keys();
    EXPECT_EQ(address_text(), part);

    // What the user types stays while the page changes its address.
    type_text("typed");
    ASSERT_TRUE(wait_until([] { return address_text() == "typed"; })) << address_text();
    ASSERT_TRUE(in_tab(id, "history.pushState({}, '', '/story/3.html'); true") == true);
    ASSERT_TRUE(wait_until([&] { return reported(id, server().url("/story/3.html")); }));
    EXPECT_EQ(address_text(), "typed");
    EXPECT_TRUE(address_field_focused());
    hide_with_page_click(id);
}

// The address field's text, with the row brought back first when the page's focus hid it (a
// step through the history may hand the page the focus before or after its report arrives).
Json shown_address() {
    if (!toolbar_revealed()) {
        reveal_with_keys();
    }
    return address_text();
}

TEST_F(AddressRow, BackAndForwardAreEnabledOnlyWhereTheHistoryGoes) {
    const std::string id = active_tab();
    reveal_with_keys();
    EXPECT_EQ(button_disabled("Back"), false);
    EXPECT_EQ(button_disabled("Forward"), true);
    // Back from /story/3.html, a same-document entry: the address and Forward follow.
    ASSERT_TRUE(click_chrome_element("main", ".toolbar [aria-label=Back]"));
    ASSERT_TRUE(wait_until([&] { return shown_address() == server().url("/story/2.html"); }))
        << address_text();
    EXPECT_TRUE(wait_until([] { return button_disabled("Forward") == false; }));
    ASSERT_TRUE(click_chrome_element("main", ".toolbar [aria-label=Forward]"));
    ASSERT_TRUE(wait_until([&] { return shown_address() == server().url("/story/3.html"); }))
        << address_text();
    EXPECT_TRUE(wait_until([] { return button_disabled("Forward") == true; }));
    EXPECT_EQ(button_disabled("Back"), false);
}

TEST_F(AddressRow, ALoadThatNeverCommitsIsNotReportedAndTheFieldKeepsTheAddressThatFailed) {
    const std::string id = active_tab();
    const std::string dead = "http://127.0.0.1:" + std::to_string(closed_port()) + "/nowhere";
    server().set_html("/dead-end.html", page("Dead end", "<a id=dead href='" + dead + "'>On</a>"));
    reveal_with_keys();
    enter_address(server().url("/dead-end.html"));
    ASSERT_TRUE(wait_until([&] { return reported(id, server().url("/dead-end.html")); }));
    ASSERT_TRUE(wait_until([] { return active_tab_ready("Dead end"); }));
    ASSERT_TRUE(wait_until([&] { return !toolbar_revealed(); }));
    ASSERT_TRUE(click_in_page(id, "#dead"));
    ASSERT_TRUE(wait_until([] { return chrome_shows("!!document.querySelector('.error-page')"); }));
    // Neither the address on its way nor the page left behind came as where the tab is.
    EXPECT_FALSE(reported(id, dead));
    EXPECT_EQ(reported_urls(id).back(), server().url("/dead-end.html"));
    reveal_with_keys();
    EXPECT_EQ(address_text(), dead);
}

}  // namespace
}  // namespace vessaro::test

int main(int argc, char** argv) {
    return vessaro::test::run_browser_tests(argc, argv, vessaro::test::record_main_chrome);
}
