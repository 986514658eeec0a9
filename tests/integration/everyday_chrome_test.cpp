// Everyday browsing in the running browser, driven with real keys, clicks and wheel turns on
// the session's display: what an unstyled page looks like, the error page, a crowded strip and
// a private window. Pixels are read from captures of the window.
//
// The tests are one walk through the main window, in order: each starts from the tabs the one
// before it left.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/config.h"
#include "support/browser_harness.h"
#include "support/chrome_driving.h"
#include "support/desktop_input.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace vessaro::test {
namespace {

int tab_count() {
    auto count = chrome_value("document.querySelectorAll('.tab-strip [role=tab]').length");
    return count.is_number() ? count.get<int>() : -1;
}

bool loading() {
    return chrome_shows("!!document.querySelector('.tab-strip .tab-icon.spin')");
}

std::string active_id() {
    auto shows = commands_named("show_tab");
    return shows.empty() || !shows.back()["id"].is_string() ? ""
                                                            : shows.back()["id"].get<std::string>();
}

// Types `url` into the focused address field and submits it, once the field shows the text.
void enter_address(const std::string& url) {
    ASSERT_TRUE(wait_until([] { return address_field_focused(); }));
    ASSERT_TRUE(type_address(url));
    press_keys("Return");
}

// Opens a start tab with Control+T and loads `url` from its address field.
void open_tab_with_keys(const std::string& url) {
    ASSERT_TRUE(new_tab_with_keys());
    enter_address(url);
    ASSERT_TRUE(wait_until([&] {
        auto created = commands_named("create_tab");
        return !created.empty() && created.back()["url"] == url;
    }));
}

struct Rgb {
    int red;
    int green;
    int blue;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

bool near(const Rgb& a, const Rgb& b) {
    return std::abs(a.red - b.red) <= 2 && std::abs(a.green - b.green) <= 2 &&
           std::abs(a.blue - b.blue) <= 2;
}

// The colour of one pixel of the window as the display shows it, at a point in logical pixels.
std::optional<Rgb> pixel(const std::string& window, shell::Point point) {
    TempDir dir("capture");
    const auto path = (dir.path() / "window.png").string();
    if (!capture_window(window, path)) {
        return std::nullopt;
    }
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    std::optional<Rgb> colour;
    const int scale = browser().windows.window_scale_factor(window).value_or(1);
    const int x = static_cast<int>(point.x) * scale;
    const int y = static_cast<int>(point.y) * scale;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS && x >= 0 && y >= 0 &&
        x < cairo_image_surface_get_width(image) && y < cairo_image_surface_get_height(image)) {
        cairo_surface_flush(image);
        const auto* row = cairo_image_surface_get_data(image) +
                          static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(image);
        uint32_t argb = 0;
        std::memcpy(&argb, row + static_cast<ptrdiff_t>(x) * 4, sizeof argb);
        colour = Rgb{static_cast<int>((argb >> 16) & 0xff), static_cast<int>((argb >> 8) & 0xff),
                     static_cast<int>(argb & 0xff)};
    }
    cairo_surface_destroy(image);
    return colour;
}

// A pixel of the active tab's web view, near its lower right corner, away from any text.
std::optional<Rgb> page_pixel(const std::string& id) {
    auto placed = web_view_placement("tab-" + id);
    if (!placed || placed->x < 0) {
        return std::nullopt;
    }
    return pixel("main", {placed->x + placed->width - 24, placed->y + placed->height - 24});
}

std::optional<shell::Rect> rect_of(const std::string& selector) {
    return element_rect("main", selector);
}

bool error_page_shown() {
    return chrome_shows("!!document.querySelector('.error-page')");
}

// The sideways scroll offset of the strip's tabs.
double strip_scroll() {
    auto left = chrome_value("document.querySelector('.tabs-area').scrollLeft");
    return left.is_number() ? left.get<double>() : -1;
}

// Whether the whole of the element lies inside the strip's visible tabs.
bool in_strip_view(const std::string& selector) {
    return chrome_shows("(() => { const e = document.querySelector(" + to_json_text(selector) +
                        "); const v = document.querySelector('.tabs-area');"
                        " if (!e || !v) return false;"
                        " const r = e.getBoundingClientRect(), b = "
                        "v.getBoundingClientRect();"
                        " return r.left >= b.left - 0.5 && r.right <= b.right + 0.5; "
                        "})()");
}

class EverydayChrome : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new LoopbackServer;
        // A page that paints no background of its own.
        s_server->set_html("/plain", "<!doctype html><title>Plain</title><p>Plain text.</p>");
        s_server->set_html("/me",
                           "<!doctype html><title>Your account</title><script>"
                           "window.__VESSARO_BROWSER__ = {signedIn: true, name: 'Ada', mood: "
                           "'space', mode: 'dark'};</script><h1>Signed in</h1>");
        ASSERT_TRUE(wait_for_chrome("main"));
        ASSERT_TRUE(activate_window("main"));
        browser().windows.set_window_size("main", {1000, 600}, shell::Unit::Logical);
        ASSERT_TRUE(wait_until([] {
            auto size = browser().windows.window_inner_size("main");
            return size && size->width == 1000 && size->height == 600;
        }));
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    static LoopbackServer& server() { return *s_server; }
    static inline LoopbackServer* s_server = nullptr;
};

// Loads `url` in the active tab from the address field and waits until it shows, the address
// row hidden again.
void load_in_active_tab(const std::string& url) {
    press_keys("ctrl+l");
    enter_address(url);
    ASSERT_TRUE(wait_until([&] {
        auto at = eval("tab-" + active_id(), "location.href", 5s);
        return at && *at == Json(url) && !loading() && !toolbar_revealed();
    }));
}

TEST_F(EverydayChrome, APageWithoutABackgroundIsWhiteInTheLightAndTheDarkMood) {
    ASSERT_TRUE(wait_until([] { return address_field_focused(); }));
    enter_address(server().url("/plain"));
    ASSERT_TRUE(
        wait_until([] { return !active_id().empty() && !loading() && !toolbar_revealed(); }));
    const std::string id = active_id();
    const Rgb white{255, 255, 255};
    for (const char* mood : {"light", "dark"}) {
        if (std::string(mood) == "dark") {
            // The service's account page turns the chrome to the dark Space mood.
            load_in_active_tab(server().url("/me"));
            ASSERT_TRUE(wait_until([] {
                return chrome_value("document.documentElement.style.colorScheme") == "dark";
            }));
            ASSERT_TRUE(wait_until([] {
                auto colours = commands_named("set_overscroll_color");
                return !colours.empty() && colours.back()["color"] == "#050008";
            }));
        }
        for (const std::string& url : {server().url("/plain"), std::string("about:blank")}) {
            load_in_active_tab(url);
            std::optional<Rgb> seen;
            EXPECT_TRUE(wait_until([&] {
                seen = page_pixel(id);
                return seen && near(*seen, white);
            })) << mood
                << " " << url << ": " << seen.value_or(Rgb{-1, -1, -1});
        }
    }
}

TEST_F(EverydayChrome, TheErrorPageKeepsTheAddressRowAndTriesAgainOnTheFirstRealClick) {
    const std::string url = "http://127.0.0.1:" + std::to_string(closed_port()) + "/";
    open_tab_with_keys(url);
    ASSERT_TRUE(wait_until(error_page_shown));
    // The address row stays open beside the error page, its field focused.
    EXPECT_TRUE(wait_until([] { return toolbar_revealed() && address_field_focused(); }));

    ASSERT_TRUE(eval("main",
                     "window.__presses = 0; window.__moves = 0;"
                     "addEventListener('mousedown', () => { window.__presses += 1; }, true);"
                     "addEventListener('mousemove', () => { window.__moves += 1; }, true); true"));
    const std::string button = ".error-page .cta-button";
    const auto before = rect_of(button);
    ASSERT_TRUE(before);
    const size_t loads = commands_named("navigate_tab").size();
    // The pointer goes over the button first, until the chrome's page hears it there, so that
    // the press below is known to reach it.
    const shell::Point middle{before->x + before->width / 2, before->y + before->height / 2};
    ASSERT_TRUE(wait_until([&] {
        point_in_window("main", {middle.x + 1, middle.y});
        point_in_window("main", middle);
        return chrome_value("window.__moves") != 0;
    }));
    press_in_window("main", middle);
    ASSERT_TRUE(wait_until([] { return chrome_value("window.__presses") == 1; }));
    // Whatever the press changed is laid out by the frame after next.
    ASSERT_TRUE(call_async(
        "main",
        "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));"));
    // Nothing moved under the pointer while the button is held.
    EXPECT_TRUE(toolbar_revealed());
    const auto held = rect_of(button);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->y, before->y);
    release_button();

    ASSERT_TRUE(wait_until([&] { return commands_named("navigate_tab").size() == loads + 1; }));
    EXPECT_EQ(commands_named("navigate_tab").back()["url"], url);
    // The port is still closed: the error page comes back.
    EXPECT_TRUE(wait_until([] { return error_page_shown() && !loading(); }));
}

TEST_F(EverydayChrome, APortTheEngineRefusesShowsTheErrorPageWithTheEnginesReason) {
    const std::string url = "http://127.0.0.1:9/";
    open_tab_with_keys(url);
    ASSERT_TRUE(wait_until(error_page_shown)) << chrome_value("document.body.innerText");
    EXPECT_EQ(chrome_value("document.querySelector('.error-page .error-url').textContent"), url);
    const Json reason =
        chrome_value("document.querySelector('.error-page .error-text').textContent");
    ASSERT_TRUE(reason.is_string());
    EXPECT_NE(reason.get<std::string>().find("port"), std::string::npos) << reason;
}

TEST_F(EverydayChrome, FortyTabsShrinkThenScrollWithTheWheelKeepingTheActiveTabAndNewTabInReach) {
    while (tab_count() < 40) {
        const int before = tab_count();
        press_keys("ctrl+t");
        ASSERT_TRUE(wait_until([&] { return tab_count() == before + 1; }));
    }
    // The tabs are at their narrowest, and the strip scrolls.
    EXPECT_EQ(chrome_value("Math.round(document.querySelector('.tab').offsetWidth)"), 120);
    ASSERT_TRUE(
        chrome_shows("(() => { const v = document.querySelector('.tabs-area');"
                     " return v.scrollWidth > v.clientWidth; })()"));
    // The newest tab is active and in view; the new-tab button too.
    EXPECT_TRUE(wait_until([] { return in_strip_view(".tab-active"); }));
    EXPECT_TRUE(in_strip_view(".tab:last-child"));
    const auto window = browser().windows.window_inner_size("main");
    const auto plus = rect_of(".new-tab-button");
    ASSERT_TRUE(window && plus);
    EXPECT_GT(plus->x, 78);
    EXPECT_LT(plus->x + plus->width, window->width);
    // Its focus ring (2 px, 1 px away) is not cut off by any box around it.
    EXPECT_TRUE(chrome_shows(
        R"((() => { const b = document.querySelector('.new-tab-button').getBoundingClientRect();
        for (let e = document.querySelector('.new-tab-button').parentElement; e; e = e.parentElement) {
          const s = getComputedStyle(e);
          if (s.overflowX === 'visible' && s.overflowY === 'visible') continue;
          const r = e.getBoundingClientRect();
          if (b.left - 3 < r.left || b.right + 3 > r.right || b.top - 3 < r.top || b.bottom + 3 > r.bottom) return false;
        }
        return true; })())"));

    // The ordinary wheel, turned over the strip, scrolls it back to the first tab and on again.
    const auto strip = rect_of(".tabs-area");
    ASSERT_TRUE(strip);
    const shell::Point over_strip{strip->x + strip->width / 2, strip->y + strip->height / 2};
    const double scrolled = strip_scroll();
    ASSERT_GT(scrolled, 0);
    turn_wheel_in_window("main", over_strip, -3);
    EXPECT_TRUE(wait_until([&] { return strip_scroll() < scrolled; })) << strip_scroll();
    turn_wheel_in_window("main", over_strip, -200);
    EXPECT_TRUE(wait_until([] { return strip_scroll() == 0 && in_strip_view(".tab"); }));
    turn_wheel_in_window("main", over_strip, 2);
    EXPECT_TRUE(wait_until([] { return strip_scroll() > 0; }));

    // Activating a tab out of view brings it into view: the first tab is made active, the
    // wheel scrolls it away, and Control+Tab activates the second.
    turn_wheel_in_window("main", over_strip, -200);
    ASSERT_TRUE(wait_until([] { return strip_scroll() == 0; }));
    const auto first = rect_of(".tab");
    ASSERT_TRUE(first);
    click_in_window("main", {first->x + 30, first->y + first->height / 2});
    ASSERT_TRUE(wait_until([] {
        return chrome_shows("document.querySelector('.tab').classList.contains('tab-active')");
    }));
    turn_wheel_in_window("main", over_strip, 200);
    ASSERT_TRUE(wait_until([] { return !in_strip_view(".tab:nth-child(2)"); }));
    press_keys("ctrl+Tab");
    EXPECT_TRUE(wait_until([] {
        return chrome_shows(
                   "document.querySelector('.tab:nth-child(2)').classList.contains('tab-"
                   "active')") &&
               in_strip_view(".tab-active");
    }));
    // Back at the end, the last tab.
    turn_wheel_in_window("main", over_strip, 200);
    ASSERT_TRUE(wait_until([] { return in_strip_view(".tab:last-child"); }));

    // The new-tab button, clicked for real, opens a 41st tab that is in view.
    ASSERT_TRUE(click_chrome_element("main", ".new-tab-button"));
    EXPECT_TRUE(wait_until([] { return tab_count() == 41 && in_strip_view(".tab-active"); }));
    EXPECT_TRUE(in_strip_view(".tab:last-child"));
}

TEST_F(EverydayChrome, APrivateWindowIsDarkFromItsStartPage) {
    const auto before = browser().windows.window_labels();
    press_keys("ctrl+shift+n");
    std::string window;
    ASSERT_TRUE(wait_until([&] {
        for (const auto& label : browser().windows.window_labels()) {
            if (std::find(before.begin(), before.end(), label) == before.end()) {
                window = label;
            }
        }
        return !window.empty();
    }));
    ASSERT_TRUE(wait_for_chrome(window));
    ASSERT_TRUE(activate_window(window));
    ASSERT_TRUE(wait_until([&] { return address_field_focused_in(window); }));
    const auto content = element_rect(window, "main.content");
    ASSERT_TRUE(content);
    // The start page's background, below its text, and the strip's.
    const Rgb page{0x17, 0x14, 0x2a};
    const Rgb strip{0x21, 0x1d, 0x33};
    std::optional<Rgb> seen;
    EXPECT_TRUE(wait_until([&] {
        seen = pixel(window, {content->x + 12, content->y + content->height - 12});
        return seen && near(*seen, page);
    })) << seen.value_or(Rgb{-1, -1, -1});
    EXPECT_TRUE(wait_until([&] {
        seen = pixel(window, {40, 20});
        return seen && near(*seen, strip);
    })) << seen.value_or(Rgb{-1, -1, -1});
    EXPECT_EQ(
        chrome_value("getComputedStyle(document.querySelector('.start-private')).color", window),
        "rgb(236, 233, 248)");
    browser().windows.close_window(window);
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
