// Browser windows, overlay panels, tab drops, the tab menu and the menu bar's shortcuts in the
// running browser, on a display with a window manager: real windows, real pointer and keyboard
// input (xdotool), pages from a loopback server.
//
// The suites share one browser and run in order; each test leaves only "main" open. The
// first one counts window labels from the start of the run. PanelTransparency needs a
// compositing manager and runs on its own (see CMakeLists.txt).

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "base/labels.h"
#include "shell/main_thread.h"
#include "support/browser_harness.h"
#include "support/desktop_input.h"
#include "support/loopback_server.h"

namespace vessaro::test {
namespace {

// ---- What the test's hooks record ----

struct MenuChoice {
    // The id as the shell hands it to on_menu_action, for instance "new_tab".
    std::string id;
    // The label of the window that had the focus when the choice came in, or an empty string when
    // no window had it.
    std::string focused;
};

// Filled by the hooks that main() wraps around the shell's own, and read by the tests while the
// browser runs. The mutex guards the two vectors; the flag is atomic because the menu hook reads
// it after letting go of the lock.
struct Recorded {
    std::mutex mutex;
    std::vector<MenuChoice> menu_choices;
    // The tabs chromes created, as (window, tab id), in order.
    std::vector<std::pair<std::string, std::string>> created_tabs;
    // While set, menu choices are recorded but not handed on to the browser.
    std::atomic<bool> hold_menu_choices{false};
};

// Built on first use and shared by the hooks and the tests. Take the mutex before touching either
// vector through this reference.
Recorded& recorded() {
    static Recorded instance;
    return instance;
}

// Returns a copy made under the lock, so a caller can index it or take its back() while further
// choices are being recorded.
std::vector<MenuChoice> menu_choices() {
    std::lock_guard lock(recorded().mutex);
    return recorded().menu_choices;
}

// The label of the last tab a window's chrome created.
std::string last_tab_of(const std::string& window) {
    // Searches from the newest entry back. With ("win-1", "a") and then ("win-1", "b") recorded,
    // "win-1" gives "tab-b". The entry is made before the command is handed on, so a tab named
    // here may not have its page yet; callers poll or have already seen the tab in the strip.
    std::lock_guard lock(recorded().mutex);
    for (auto it = recorded().created_tabs.rbegin(); it != recorded().created_tabs.rend(); ++it) {
        if (it->first == window) {
            return "tab-" + it->second;
        }
    }
    // No tab was recorded for this window. Evaluating a script in the empty label then fails,
    // which a test sees as a value that does not match.
    return "";
}

// ---- Input on the display ----

bool xdotool(const std::string& arguments) {
    // The arguments become part of a shell command line as they stand, so callers pass plain words
    // and numbers. The tool's output is dropped, and only an exit status of 0 counts as success.
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// Rounds to the nearest integer, halves away from zero: 10.5 becomes "11". The tools on the
// command line are given whole pixels.
std::string whole(double value) {
    return std::to_string(std::lround(value));
}

// A point of a window's content area (logical) on screen (physical).
shell::Point on_screen(const std::string& window, shell::Point point) {
    // The window's origin is already physical, so only the point is scaled: origin (100, 50),
    // scale 2 and point (10, 20) give (120, 90). For a window that cannot be read, the origin
    // falls back to a default point and the scale to 1.
    const auto origin = browser().windows.window_inner_position(window).value_or(shell::Point{});
    const int scale = browser().windows.window_scale_factor(window).value_or(1);
    return {origin.x + point.x * scale, origin.y + point.y * scale};
}

// With --sync xdotool returns once the pointer has moved, so a press or a query that follows finds
// it in place. A failed assertion here ends this helper alone; the calling test goes on with the
// failure recorded.
void move_pointer(shell::Point screen) {
    ASSERT_TRUE(xdotool("mousemove --sync " + whole(screen.x) + " " + whole(screen.y)));
}

// Presses the left button at `from`, moves to `to` (a few small steps first, as a hand starts
// a drag) and releases it there.
void drag_pointer(shell::Point from, shell::Point to) {
    move_pointer(from);
    ASSERT_TRUE(xdotool("mousedown 1"));
    // Ten steps of (2, 1) pixels, 50 ms apart, end 20 pixels right and 10 below the press. That
    // slow start lets the page see the press turn into a drag before the pointer leaves the tab.
    for (int i = 1; i <= 10; ++i) {
        move_pointer({from.x + 2 * i, from.y + i});
        std::this_thread::sleep_for(50ms);
    }
    constexpr int kSteps = 24;
    for (int i = 1; i <= kSteps; ++i) {
        const double t = static_cast<double>(i) / kSteps;
        // Interpolates from the press point, not from where the small steps ended. From (100, 10)
        // to (1300, 200) the first step goes to (150, 18) after rounding, and the last, with t =
        // 1, lands exactly on `to`.
        move_pointer({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        std::this_thread::sleep_for(30ms);
    }
    // The release comes after the last move has been carried out, so the drop happens at `to`.
    ASSERT_TRUE(xdotool("mouseup 1"));
}

void right_click(shell::Point screen) {
    // The pointer is moved first because button 3 is pressed and released wherever the pointer
    // happens to be.
    move_pointer(screen);
    ASSERT_TRUE(xdotool("click 3"));
}

// Whether a pop-up menu is on screen (a GTK menu's own top-level window is mapped).
bool popup_menu_shown() {
    // GTK may be used on its main thread only, so the whole walk over the windows runs there while
    // the test's thread waits for the answer.
    auto shown = shell::MainThread::run_sync([] {
        bool any = false;
        GList* windows = gtk_window_list_toplevels();
        for (GList* item = windows; item; item = item->next) {
            GtkWindow* window = GTK_WINDOW(item->data);
            // An empty window has no child and gives null here, which the condition below tests
            // before it asks for the child's type.
            GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
            // A menu keeps its top-level window after it is popped down, so finding the window is
            // not enough: it has to be mapped at this moment.
            if (gtk_window_get_window_type(window) == GTK_WINDOW_POPUP && child &&
                GTK_IS_MENU(child) && gtk_widget_get_mapped(GTK_WIDGET(window))) {
                any = true;
            }
        }
        // Frees the list cells alone; the windows in the list belong to GTK.
        g_list_free(windows);
        return any;
    });
    // If the main thread gave no answer, that counts as no menu shown.
    return shown.value_or(false);
}

// ---- Windows ----

std::vector<std::string> window_labels() {
    return browser().windows.window_labels();
}

// A snapshot for new_window(). Take it before the action that opens a window, or the new window
// already counts as an old one.
std::set<std::string> label_set() {
    const auto labels = window_labels();
    return {labels.begin(), labels.end()};
}

// The one window that appeared since `before`, once it has.
std::string new_window(const std::set<std::string>& before) {
    std::string found;
    // Panels appear in the label list too, so a label has to be both new and a browser window's.
    // If several windows appeared, the first one listed is returned; if none does before the wait
    // ends, the result is empty and the caller has to check for that.
    wait_until([&] {
        for (const auto& label : window_labels()) {
            if (!before.count(label) && labels::is_browser_window_label(label)) {
                found = label;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool position_is(const std::string& label, shell::Point expected) {
    // Polls, because moving a window takes effect some time after the request. A window that does
    // not exist yet has no position and simply keeps the wait going. The match is exact to the
    // pixel, in the units window_inner_position reports.
    return wait_until([&] {
        auto position = browser().windows.window_inner_position(label);
        return position && position->x == expected.x && position->y == expected.y;
    });
}

// Puts a browser window's frame at a logical screen position and waits until its content is
// there (below the frame's title bar).
void place_window(const std::string& label, shell::Point position) {
    browser().windows.set_window_position(label, position, shell::Unit::Logical);
    // The request places the frame, but the position read back is the content's, which lies
    // further in by the frame's border and title bar. For (20, 20), a content origin from 20 to 40
    // across and from 20 to 80 down is accepted.
    ASSERT_TRUE(wait_until([&] {
        auto now = browser().windows.window_inner_position(label);
        return now && now->x >= position.x && now->x <= position.x + 20 && now->y >= position.y &&
               now->y <= position.y + 60;
    })) << label;
}

// ---- Chrome pages ----

Json value_in(const std::string& label, const std::string& script) {
    // A failed script becomes a string such as "<message>" instead of ending the test. It differs
    // from the values the tests expect, so polling goes on, and a failed comparison prints the
    // reason. The limit of 5 seconds keeps one stuck page from using up a whole wait.
    auto value = eval(label, script, 5s);
    return value ? *value : Json("<" + value.error() + ">");
}

// Closes main's own address list the way a window's blur does, which leaves the field focused so
// nothing opens the list again (a start tab takes its field's focus back when it loses it), and
// waits for the request that parks its panel to go out. The window first has the focus: its
// coming back (from a window closed before) would focus the field again and open the list.
void close_the_main_address_list() {
    ASSERT_TRUE(activate_window("main"));
    ASSERT_TRUE(wait_until([] { return value_in("main", "document.hasFocus()") == Json(true); }));
    // Each poll sends the blur again and then looks for an expanded field. A list that opens
    // between two polls is therefore closed by the next one.
    ASSERT_TRUE(wait_until([] {
        return value_in("main",
                        "window.dispatchEvent(new Event('blur')); "
                        "document.querySelector('.address-field[aria-expanded=\"true\"]') === "
                        "null") == Json(true);
    }));
    // The pause runs as a timer in the page itself, so the page's event loop keeps turning while
    // the test waits for the promise.
    ASSERT_TRUE(
        call_async("main", "await new Promise((done) => setTimeout(done, 100)); return true;"));
}

// The other browser windows close with their panels. A main window built anew focuses its
// address field, and once the recent addresses are read its list opens and builds main's
// omnibox panel: that list is closed before main's own panels, or the panel comes back.
void close_all_but_main() {
    // Works on a copy of the labels, so closing windows does not disturb the loop. Panels are left
    // out here: those of the closing windows go with their owners, and main's have to wait until
    // its address list is closed.
    for (const auto& label : window_labels()) {
        if (label != "main" && labels::is_browser_window_label(label)) {
            browser().windows.close_window(label);
        }
    }
    // One browser window left means main alone. Panels may still be open at this point, so they
    // are not counted.
    ASSERT_TRUE(wait_until([] {
        const auto open = window_labels();
        return std::count_if(open.begin(), open.end(), [](const std::string& label) {
                   return labels::is_browser_window_label(label);
               }) == 1;
    })) << testing::PrintToString(window_labels());
    close_the_main_address_list();
    // Whatever is left besides main is now one of its panels.
    for (const auto& label : window_labels()) {
        if (label != "main") {
            browser().windows.close_window(label);
        }
    }
    // Compares the whole list, so a leftover panel fails this as well as a leftover window. The
    // next test can then rely on main being alone.
    ASSERT_TRUE(wait_until([] { return window_labels() == std::vector<std::string>{"main"}; }))
        << testing::PrintToString(window_labels());
}

// Starts collecting an event's payloads in a chrome page, afresh.
void collect(const std::string& label, const std::string& event) {
    // The script below calls the shell's listen function, which is there only once the chrome page
    // is up.
    ASSERT_TRUE(wait_for_chrome(label));
    // The event name as JSON is also a valid JavaScript string literal, quotes included, so it can
    // serve in the script as both the key and the argument.
    const std::string name = to_json_text(event);
    // The listener is added only if the page has no array for this event yet; a later call just
    // empties the array. Main lives through many tests, and a second listener would record each
    // payload twice. The array is created after listen() but in the same script run, so no event
    // can arrive in between.
    ASSERT_TRUE(eval(label, "(() => { window.__seen = window.__seen || {}; if (!window.__seen[" +
                                name + "]) { window.__VESSARO_SHELL__.listen(" + name +
                                ", (e) => window.__seen[" + name +
                                "].push(JSON.stringify(e.payload))); } window.__seen[" + name +
                                "] = []; "
                                "return true; })()"));
}

// The collected payloads, as JSON texts (which keep the order of members).
std::vector<std::string> seen(const std::string& label, const std::string& event) {
    // An event that was never collected gives an empty list, and so does a script that fails. A
    // test that expects no events should therefore first see another event arrive.
    auto list = eval(label, "(window.__seen && window.__seen[" + to_json_text(event) + "]) || []");
    std::vector<std::string> texts;
    if (list && list->is_array()) {
        for (const auto& text : *list) {
            // Each entry is the text JSON.stringify made: the payload 7 reads as 7, and a string
            // payload keeps its quotes.
            texts.push_back(text.get<std::string>());
        }
    }
    return texts;
}

// The strip of a browser window as the user reads it: its tab texts.
std::vector<std::string> strip(const std::string& label) {
    // Gives the titles in document order, which is what the expected lists are compared with. A
    // page that cannot be read gives an empty list, so strip_is() keeps polling while a window is
    // still loading.
    auto titles = eval(label,
                       "[...document.querySelectorAll('.tab-strip [role=tab] .tab-title')]"
                       ".map((t) => t.textContent)");
    std::vector<std::string> result;
    if (titles && titles->is_array()) {
        for (const auto& title : *titles) {
            result.push_back(title.get<std::string>());
        }
    }
    return result;
}

bool strip_is(const std::string& label, const std::vector<std::string>& expected) {
    // The whole strip has to match, in order and number, so a tab too many fails as much as a
    // missing one.
    return wait_until([&] { return strip(label) == expected; });
}

// The middle of the strip's tab at `index`, on screen.
shell::Point tab_on_screen(const std::string& label, int index) {
    // nth-child counts from 1, so index 1 asks for the second child. It counts siblings of every
    // kind, so the index is right only while the tabs come first in their parent.
    auto rect =
        element_rect(label, ".tab-strip [role=tab]:nth-child(" + std::to_string(index + 1) + ")");
    // An EXPECT, because gtest's ASSERT macros work only in functions returning void. With no such
    // tab the failure is recorded and a default point is returned.
    EXPECT_TRUE(rect) << "no tab " << index << " in " << label;
    return rect ? on_screen(label, {rect->x + rect->width / 2, rect->y + rect->height / 2})
                : shell::Point{};
}

// Opens a browser window on `url` the way the chrome does, and waits until its strip shows
// the page's title.
std::string open_window_on(const std::string& url, const std::string& title) {
    // Taken before the command, so that the new label stands out afterwards. The same order is
    // needed wherever new_window() is used.
    const auto before = label_set();
    // With a null title the window's seed carries the address alone, as
    // ASeededWindowOpensItsFirstTabOnThePage checks. The wait for the title below therefore also
    // waits for the page to load.
    auto opened = invoke_from("main", "open_window", {{"url", url}, {"title", nullptr}});
    EXPECT_TRUE(opened) << opened.error();
    const std::string label = new_window(before);
    EXPECT_FALSE(label.empty());
    EXPECT_TRUE(wait_for_chrome(label));
    EXPECT_TRUE(strip_is(label, {title})) << label;
    return label;
}

// Opens a further tab in a window's chrome, as a page asking for a new window does.
void open_tab_in(const std::string& label, const std::string& url,
                 std::vector<std::string> expected) {
    // The address itself is the event's payload. `expected` is the complete strip afterwards,
    // including the tabs that were open before.
    browser().events.emit_to(label, "tab://open-new", url);
    ASSERT_TRUE(strip_is(label, expected)) << label;
}

// A second launch of the program, which activates this running one.
void launch_again() {
    // g_spawn_sync returns when the child has exited, so the second process must hand over to the
    // running one and quit for the test to go on. TRUE says that it was started and waited for,
    // not that it exited with 0.
    int status = -1;
    // GLib wants a null-terminated array of non-const strings, hence the cast in the call. The
    // default flags do not search PATH, so the program is named by its path.
    const char* argv[] = {VESSARO_BINARY, nullptr};
    ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr,
                             nullptr, nullptr, nullptr, &status, nullptr));
}

// One loopback server for all the tests, started by the first one that asks for an address. It is
// not destroyed, so pages still open at the end of the run keep their server.
class Pages {
public:
    static LoopbackServer& server() {
        static LoopbackServer* instance = [] {
            auto* made = new LoopbackServer;
            made->set_html("/one", "<!doctype html><title>Page One</title><p>one</p>");
            made->set_html("/two", "<!doctype html><title>Page Two</title><p>two</p>");
            made->set_html("/three", "<!doctype html><title>Page Three</title><p>three</p>");
            // The input is fixed to all four edges of the page, so a click anywhere in the page
            // lands in the field and focuses it.
            made->set_html(
                "/field",
                "<!doctype html><title>Field</title>"
                "<input id=field value=hello style='position:fixed;inset:0;font-size:40px'>");
            // The background #1e50c8 is the color PanelTransparency looks for in its screenshot,
            // as 0x1e, 0x50, 0xc8. Change both together. Hiding the overflow keeps scroll bars out
            // of the picture.
            made->set_html(
                "/blue",
                "<!doctype html><title>Blue</title>"
                "<style>html,body{margin:0;height:100%;overflow:hidden;background:#1e50c8}</style>"
                "<p style='color:white;font:24px sans-serif;padding:24px'>A loaded page</p>");
            return made;
        }();
        return *instance;
    }
};

// The common frame of the suites: a test starts once main's chrome answers, and afterwards the
// other windows and the panels are closed. Main itself is kept, so a test that resizes it has to
// set it back to 1280 by 820.
class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(wait_for_chrome("main")); }
    void TearDown() override {
        // Reset here and not in the test, because gtest runs TearDown even after a failed ASSERT.
        // If it stayed set, later tests would find their shortcuts and menu items without effect.
        recorded().hold_menu_choices = false;
        close_all_but_main();
    }
};

// ---- Browser windows ----

using BrowserWindows = WindowsTest;

TEST_F(BrowserWindows, AreLabelledInSequenceAndNeverReuseALabel) {
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(invoke_from("main", "open_window", {{"url", ""}, {"title", nullptr}}));
    }
    // The exact labels hold only if no window was opened earlier in this run, since the sequence
    // starts at 1 and does not go back.
    ASSERT_TRUE(wait_until([] {
        return window_labels() == std::vector<std::string>{"main", "win-1", "win-2", "win-3"};
    }));
    // Leaves a gap in the sequence. The next window has to become win-4, although win-2 is free
    // again.
    browser().windows.close_window("win-2");
    ASSERT_TRUE(wait_until([] { return !browser().windows.has_window("win-2"); }));
    ASSERT_TRUE(invoke_from("main", "open_window", {{"url", ""}, {"title", nullptr}}));
    EXPECT_TRUE(wait_until([] {
        return window_labels() == std::vector<std::string>{"main", "win-1", "win-3", "win-4"};
    }));
    ASSERT_TRUE(wait_for_chrome("win-4"));
    // The size a window gets when opened by the command. The drag tests count on this width when
    // they choose a drop point beside the window.
    EXPECT_TRUE(wait_until([] {
        auto size = browser().windows.window_inner_size("win-4");
        return size && size->width == 1280 && size->height == 820;
    }));
    EXPECT_EQ(browser().windows.window_title("win-4"), "Vessaro");
}

TEST_F(BrowserWindows, APrivateWindowIsSeededAsPrivateAndSaysSoInItsTitle) {
    const auto before = label_set();
    ASSERT_TRUE(invoke_from("main", "open_incognito_window", Json::object()));
    const std::string label = new_window(before);
    ASSERT_TRUE(wait_for_chrome(label));
    // Compares the JSON text and not the parsed value, so the order of the members is checked too,
    // and that there is no title member.
    EXPECT_EQ(value_in(label, "JSON.stringify(window.__VESSARO_TEAROFF__)"),
              R"({"url":"","incognito":true})");
    EXPECT_TRUE(
        wait_until([&] { return browser().windows.window_title(label) == "Vessaro Private"; }));
    EXPECT_TRUE(wait_until([&] {
        return value_in(label, "document.querySelector('.app')?.className") ==
               Json("app app-incognito");
    }));
}

TEST_F(BrowserWindows, ASeededWindowOpensItsFirstTabOnThePage) {
    const std::string label = open_window_on(Pages::server().url("/one"), "Page One");
    EXPECT_EQ(value_in(label, "JSON.stringify(window.__VESSARO_TEAROFF__)"),
              R"({"url":")" + Pages::server().url("/one") + R"("})");
    // Once the page has loaded, the window takes over the title of its tab.
    EXPECT_TRUE(wait_until([&] { return browser().windows.window_title(label) == "Page One"; }));
}

TEST_F(BrowserWindows, ListTheOtherBrowserWindowsByLabelAsTextWithBlankTitlesReplaced) {
    // The labels are chosen so that text order and number order differ: as text, "win-10" comes
    // before "win-2" because '1' sorts before '2'.
    for (const auto& [label, title] : {std::pair{"win-10", "Ten"}, std::pair{"win-2", "   "}}) {
        // Created directly and not through open_window, since only this way can the test choose
        // the labels itself.
        shell::WindowSpec spec;
        spec.label = label;
        spec.title = "Starting";
        spec.inner_size = {700, 500};
        ASSERT_TRUE(browser().windows.create_window(spec));
        ASSERT_TRUE(wait_for_chrome(label));
        // The chrome names its window once it is up; the title set after that stays.
        ASSERT_TRUE(wait_until([&] { return browser().windows.window_title(label) == "Vessaro"; }));
        browser().windows.set_window_title(label, title);
    }
    // A panel is a window too, but no place for a tab.
    ASSERT_TRUE(
        invoke_from("main", "show_omnibox_overlay",
                    {{"owner", "main"}, {"x", 0}, {"y", 0}, {"width", 100}, {"height", 50}}));
    ASSERT_TRUE(wait_until([] { return browser().windows.has_window("omni-main"); }));
    // The title is set asynchronously. Without this wait the list could still contain the name the
    // chrome gave the window.
    ASSERT_TRUE(wait_until([] { return browser().windows.window_title("win-2") == "   "; }));

    auto listed = invoke_from("main", "list_other_windows", {{"current", "main"}});
    ASSERT_TRUE(listed) << listed.error();
    // The window named by `current` is left out, and so is the panel omni-main. The title of win-2
    // consists of blanks alone, so its label stands in for it.
    EXPECT_EQ(to_json_text(*listed),
              R"([{"label":"win-10","title":"Ten"},{"label":"win-2","title":"win-2"}])");
    // Asked from the other side: main is now listed, before win-10, and win-2 is the one missing.
    listed = invoke_from("win-2", "list_other_windows", {{"current", "win-2"}});
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_EQ(to_json_text(*listed),
              R"([{"label":"main","title":"Vessaro"},{"label":"win-10","title":"Ten"}])");
}

TEST_F(BrowserWindows, AReopenWithNoWindowShownShowsAndFocusesMain) {
    const std::string other = open_window_on(Pages::server().url("/one"), "Page One");
    // Both windows have to be hidden, since the case tested is a launch while none is shown.
    browser().windows.set_window_visible(other, false);
    browser().windows.set_window_visible("main", false);
    // Waits until main is really hidden; otherwise the check after the launch could pass on its
    // earlier state.
    ASSERT_TRUE(wait_until([] { return !browser().windows.is_window_visible("main"); }));
    launch_again();
    EXPECT_TRUE(wait_until([] { return browser().windows.is_window_visible("main"); }));
    EXPECT_TRUE(wait_until([] { return browser().windows.focused_window() == "main"; }));
    // The second launch brings back main alone. The other window stays hidden, and no window is
    // added.
    EXPECT_FALSE(browser().windows.is_window_visible(other));
    EXPECT_EQ(window_labels(), (std::vector<std::string>{"main", other}));
}

TEST_F(BrowserWindows, AReopenWithoutMainBuildsANewMain) {
    const std::string other = open_window_on(Pages::server().url("/one"), "Page One");
    browser().windows.set_window_visible(other, false);
    browser().windows.close_window("main");
    // Main has to be gone before the launch, or the wait for it below would be met by the old
    // window.
    ASSERT_TRUE(wait_until([] { return !browser().windows.has_window("main"); }));
    launch_again();
    ASSERT_TRUE(wait_until([] { return browser().windows.has_window("main"); }));
    ASSERT_TRUE(wait_for_chrome("main"));
    // The new main starts without a seed, so it opens on a plain New Tab instead of a given
    // address.
    EXPECT_EQ(value_in("main", "window.__VESSARO_TEAROFF__ === undefined"), true);
    EXPECT_TRUE(strip_is("main", {"New Tab"}));
    EXPECT_EQ(browser().windows.window_title("main"), "Vessaro");
}

// ---- Overlay panels ----

// These tests drive the owner's panel by hand. The owner's own omnibox must stay out of it: a
// window built anew focuses its field, and once the recent addresses are read its list opens
// and places the panel under the field.
class OverlayPanels : public WindowsTest {
protected:
    void SetUp() override {
        // The base class waits for main's chrome first; the script that closes the list needs that
        // page.
        WindowsTest::SetUp();
        close_the_main_address_list();
    }
};

TEST_F(OverlayPanels, AreBuiltWhereTheOwnerSaysAndShownAgainWithoutReloading) {
    // The panel's x and y are relative to the owner's content area, so the expected screen
    // positions are worked out from this origin.
    const auto origin = browser().windows.window_inner_position("main");
    ASSERT_TRUE(origin);
    ASSERT_TRUE(
        invoke_from("main", "show_omnibox_overlay",
                    {{"owner", "main"}, {"x", 10.5}, {"y", 3}, {"width", 420}, {"height", 260}}));
    ASSERT_TRUE(wait_for_chrome("omni-main"));
    // 10.5 + an integral origin rounds away from zero.
    EXPECT_TRUE(position_is("omni-main", {origin->x + 11, origin->y + 3}));
    EXPECT_TRUE(wait_until([] {
        auto size = browser().windows.window_inner_size("omni-main");
        return size && size->width == 420 && size->height == 260;
    }));
    EXPECT_EQ(value_in("omni-main", "JSON.stringify(window.__VESSARO_OMNIBOX_OVERLAY__)"),
              R"({"owner":"main"})");
    // Leaves a mark in the page's global object. It is read again after the panel has been moved,
    // hidden and shown, and a reload in between would have lost it.
    EXPECT_EQ(value_in("omni-main", "(window.__count = 41) + 1"), 42);
    // The panel keeps the focus where it was.
    EXPECT_EQ(browser().windows.focused_window(), "main");

    // A second show for the same owner moves and resizes the panel that is already there.
    ASSERT_TRUE(
        invoke_from("main", "show_omnibox_overlay",
                    {{"owner", "main"}, {"x", 200}, {"y", 100}, {"width", 300}, {"height", 120}}));
    EXPECT_TRUE(position_is("omni-main", {origin->x + 200, origin->y + 100}));
    EXPECT_TRUE(wait_until([] {
        auto size = browser().windows.window_inner_size("omni-main");
        return size && size->width == 300 && size->height == 120;
    }));
    ASSERT_TRUE(invoke_from("main", "resize_omnibox_overlay",
                            {{"owner", "main"}, {"width", 320}, {"height", 90}}));
    EXPECT_TRUE(wait_until([] {
        auto size = browser().windows.window_inner_size("omni-main");
        return size && size->width == 320 && size->height == 90;
    }));

    // Hiding parks the panel far off the screen at (-20000, -20000) instead of closing it. This is
    // why its page and the mark left in it survive until the next show.
    ASSERT_TRUE(invoke_from("main", "hide_omnibox_overlay", {{"owner", "main"}}));
    EXPECT_TRUE(position_is("omni-main", {-20000, -20000}));
    ASSERT_TRUE(
        invoke_from("main", "show_omnibox_overlay",
                    {{"owner", "main"}, {"x", 20}, {"y", 30}, {"width", 300}, {"height", 120}}));
    EXPECT_TRUE(position_is("omni-main", {origin->x + 20, origin->y + 30}));
    EXPECT_EQ(value_in("omni-main", "window.__count"), 41);
    // The repeated shows have made one panel only.
    EXPECT_EQ(window_labels(), (std::vector<std::string>{"main", "omni-main"}));
}

TEST_F(OverlayPanels, FollowTheirOwnerWhenItMovesAndCloseWithIt) {
    // Uses a window of its own as the owner, because the test ends by closing it.
    const std::string owner = open_window_on(Pages::server().url("/one"), "Page One");
    ASSERT_TRUE(
        invoke_from(owner, "show_menu_overlay",
                    {{"owner", owner}, {"x", 40}, {"y", 50}, {"width", 200}, {"height", 150}}));
    // A panel's label is its kind followed by the owner's label, so a menu panel of win-5 is
    // menu-win-5. The tests find panels by this rule.
    const std::string panel = "menu-" + owner;
    ASSERT_TRUE(wait_for_chrome(panel));
    const auto origin = browser().windows.window_inner_position(owner);
    ASSERT_TRUE(origin);
    ASSERT_TRUE(position_is(panel, {origin->x + 40, origin->y + 50}));
    // The menu page draws what is rendered into it.
    ASSERT_TRUE(invoke_from(
        owner, "menu_render",
        {{"owner", owner}, {"payload", {{"items", {{{"key", "a"}, {"label", "Alpha"}}}}}}}));
    EXPECT_TRUE(wait_until([&] {
        return value_in(panel, "document.querySelector('.chipmenu-item')?.textContent") ==
               Json("Alpha");
    }));

    // The offsets 37 and 23 apply to the position asked for, which is the frame's, while `origin`
    // is the content's. The window need not end up exactly that far from where it was.
    browser().windows.set_window_position(owner, {origin->x + 37, origin->y + 23},
                                          shell::Unit::Physical);
    ASSERT_TRUE(wait_until([&] {
        auto moved = browser().windows.window_inner_position(owner);
        return moved && moved->x != origin->x;
    }));
    // Read again for that reason: the panel has to be 40 and 50 from where the owner's content
    // really is now.
    const auto moved = browser().windows.window_inner_position(owner);
    EXPECT_TRUE(position_is(panel, {moved->x + 40, moved->y + 50}));

    browser().windows.close_window(owner);
    EXPECT_TRUE(wait_until([&] { return !browser().windows.has_window(panel); }));
}

TEST_F(OverlayPanels, RelayRendersToTheOwnersPanelPicksToEveryChromeAndToolEventsToTheOwner) {
    const std::string other = open_window_on(Pages::server().url("/one"), "Page One");
    ASSERT_TRUE(
        invoke_from("main", "show_omnibox_overlay",
                    {{"owner", "main"}, {"x", 0}, {"y", 40}, {"width", 400}, {"height", 200}}));
    ASSERT_TRUE(wait_for_chrome("omni-main"));
    // The list holds C strings so that its elements have one type; each becomes a std::string for
    // the loop body. The third label is the panel, which is a chrome page as well and can collect
    // events.
    for (const std::string label : {"main", other.c_str(), "omni-main"}) {
        collect(label, "omnibox://pick");
        collect(label, "omnibox://render");
        collect(label, "tool://ping");
    }
    // The panel's page picks; every chrome hears it.
    ASSERT_TRUE(invoke_from("omni-main", "omnibox_pick", {{"owner", "main"}, {"index", 2}}));
    const Json payload = {{"items",
                           {{{"key", "recent:a"},
                             {"title", "Rendered row"},
                             {"subtitle", "a"},
                             {"kind", "recent"},
                             {"label", "Recent"}}}},
                          {"highlight", -1}};
    ASSERT_TRUE(invoke_from("main", "omnibox_render", {{"owner", "main"}, {"payload", payload}}));
    // Sent from main's panel but naming another window as the owner. The event must follow the
    // owner argument, not the window it was sent from.
    ASSERT_TRUE(invoke_from("omni-main", "tool_emit",
                            {{"owner", other}, {"event", "tool://ping"}, {"payload", 7}}));
    for (const std::string label : {"main", other.c_str(), "omni-main"}) {
        EXPECT_TRUE(wait_until([&] {
            return seen(label, "omnibox://pick") == std::vector<std::string>{R"({"index":2})"};
        })) << label;
    }
    // The render reaches the owner's panel alone: the windows never listen to it.
    EXPECT_TRUE(wait_until([&] { return seen("omni-main", "omnibox://render").size() == 1; }));
    EXPECT_TRUE(
        wait_until([&] { return seen(other, "tool://ping") == std::vector<std::string>{"7"}; }));
    EXPECT_TRUE(seen("main", "tool://ping").empty());
    EXPECT_TRUE(seen("main", "omnibox://render").empty());
    EXPECT_TRUE(seen(other, "omnibox://render").empty());
    // The panel draws what was rendered into it.
    EXPECT_TRUE(wait_until([] {
        return value_in("omni-main",
                        "document.querySelector('.suggestions-overlay .suggestion-title')"
                        "?.textContent") == Json("Rendered row");
    }));
}

TEST_F(OverlayPanels, AFocusableToolPanelClosesWhenItLosesTheFocusAndTellsItsOwner) {
    // Main may still have a listener from an earlier test; collecting afresh empties its list, so
    // only this test's notices count.
    collect("main", "tool://closed");
    ASSERT_TRUE(activate_window("main"));
    ASSERT_TRUE(invoke_from("main", "show_tool_overlay",
                            {{"tool", "find"},
                             {"owner", "main"},
                             {"x", 300},
                             {"y", 60},
                             {"width", 360},
                             {"height", 160},
                             {"focusable", true},
                             {"data", {{"query", "x"}, {"at", 1}}}}));
    ASSERT_TRUE(wait_for_chrome("tool-find-main"));
    EXPECT_EQ(value_in("tool-find-main", "JSON.stringify(window.__VESSARO_TOOL_OVERLAY__)"),
              R"({"data":{"query":"x","at":1},"owner":"main","tool":"find"})");
    // The panel has to have the focus before it can lose it; without this wait the click below
    // might come too early to close anything.
    ASSERT_TRUE(wait_until([] { return browser().windows.focused_window() == "tool-find-main"; }));

    // The user clicks back into the window: the panel goes and the chrome hears of it.
    click_in_window("main", {600, 500});
    EXPECT_TRUE(wait_until([] { return !browser().windows.has_window("tool-find-main"); }));
    EXPECT_TRUE(wait_until([] {
        return seen("main", "tool://closed") == std::vector<std::string>{R"({"tool":"find"})"};
    }));
    // Allows time for a second notice. Losing the focus and closing are two events, but the owner
    // may hear of them once only.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(seen("main", "tool://closed").size(), 1u);
}

TEST_F(OverlayPanels, AToolPanelThatIsNotFocusableTakesClicksButNotTheFocusUntilClicked) {
    collect("main", "tool://closed");
    ASSERT_TRUE(activate_window("main"));
    ASSERT_TRUE(invoke_from("main", "show_tool_overlay",
                            {{"tool", "share"},
                             {"owner", "main"},
                             {"x", 300},
                             {"y", 60},
                             {"width", 360},
                             {"height", 160},
                             {"focusable", false}}));
    ASSERT_TRUE(wait_for_chrome("tool-share-main"));
    // No data was given this time, and the panel's page sees null instead of a missing member.
    EXPECT_EQ(value_in("tool-share-main", "JSON.stringify(window.__VESSARO_TOOL_OVERLAY__)"),
              R"({"data":null,"owner":"main","tool":"share"})");
    EXPECT_EQ(browser().windows.focused_window(), "main");
    // Shown again, focusable false still leaves the focus alone.
    ASSERT_TRUE(invoke_from("main", "show_tool_overlay",
                            {{"tool", "share"},
                             {"owner", "main"},
                             {"x", 310},
                             {"y", 60},
                             {"width", 360},
                             {"height", 160},
                             {"focusable", false}}));
    // That the focus does not move cannot be polled for, so the test waits a fixed time and looks
    // afterwards.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(browser().windows.focused_window(), "main");

    // The first click on the inactive panel reaches its page.
    ASSERT_TRUE(
        eval("tool-share-main",
             "window.__clicks = 0; addEventListener('mousedown', () => window.__clicks++); true"));
    // The middle of the panel, which is 360 by 160.
    click_in_window("tool-share-main", {180, 80});
    EXPECT_TRUE(
        wait_until([] { return value_in("tool-share-main", "window.__clicks") == Json(1); }));

    // Unlike the omnibox panel, which is only parked, a tool panel is closed when hidden, and its
    // owner gets the same notice as after a loss of focus.
    ASSERT_TRUE(invoke_from("main", "hide_tool_overlay", {{"tool", "share"}, {"owner", "main"}}));
    EXPECT_TRUE(wait_until([] { return !browser().windows.has_window("tool-share-main"); }));
    EXPECT_TRUE(wait_until([] { return !seen("main", "tool://closed").empty(); }));
    EXPECT_EQ(seen("main", "tool://closed").front(), R"({"tool":"share"})");
}

// ---- Tab drops and the tab menu ----

using TabDrops = WindowsTest;

TEST_F(TabDrops, ResolveToTheBrowserWindowUnderTheLivePointer) {
    const std::string other = open_window_on(Pages::server().url("/one"), "Page One");
    // At its full width main would reach under the other window. With 700 it ends near x = 720,
    // short of the other window at 800.
    browser().windows.set_window_size("main", {700, 500}, shell::Unit::Logical);
    place_window("main", {20, 20});
    place_window(other, {800, 300});
    const auto origin = browser().windows.window_inner_position(other);
    ASSERT_TRUE(origin);
    // A panel of `other` lies under the pointer too, in its strip band.
    ASSERT_TRUE(invoke_from(other, "show_tool_overlay",
                            {{"tool", "probe"},
                             {"owner", other},
                             {"x", 0},
                             {"y", 0},
                             {"width", 300},
                             {"height", 100},
                             {"focusable", false}}));
    // The panel is 300 by 100 at the owner's origin, so it covers both points probed below. The
    // answers must still name the browser window beneath it.
    ASSERT_TRUE(position_is("tool-probe-" + other, *origin));

    // Deliberately wrong coordinates. If they were used in place of the live pointer, the answer
    // would not be the other window.
    const Json far_away = {{"x", 5}, {"y", 5}};
    // 39 pixels below the top of the content still counts as the tab strip, while 41, tried next,
    // is already the page. The two values enclose the lower edge of the strip band.
    move_pointer({origin->x + 100, origin->y + 39});
    auto target = invoke_from("main", "resolve_tab_drop",
                              {{"sourceLabel", "main"}, {"cursorScreen", far_away}});
    ASSERT_TRUE(target) << target.error();
    EXPECT_EQ(*target, Json({{"targetLabel", other}, {"isTabStrip", true}}));

    move_pointer({origin->x + 100, origin->y + 41});
    target = invoke_from("main", "resolve_tab_drop",
                         {{"sourceLabel", "main"}, {"cursorScreen", nullptr}});
    ASSERT_TRUE(target) << target.error();
    EXPECT_EQ(*target, Json({{"targetLabel", other}, {"isTabStrip", false}}));

    // Over nothing but the source window: a tear-off.
    move_pointer({100, 150});
    target = invoke_from("main", "resolve_tab_drop",
                         {{"sourceLabel", "main"}, {"cursorScreen", far_away}});
    ASSERT_TRUE(target) << target.error();
    EXPECT_EQ(*target, nullptr);
    // Main outlives the test, so it gets its usual size back for those that follow.
    browser().windows.set_window_size("main", {1280, 820}, shell::Unit::Logical);
}

TEST_F(TabDrops, AReattachedPageIsAdoptedByTheTargetWindow) {
    const std::string other = open_window_on(Pages::server().url("/one"), "Page One");
    ASSERT_TRUE(invoke_from(
        "main", "reattach_tab",
        {{"targetLabel", other}, {"url", Pages::server().url("/two")}, {"title", nullptr}}));
    // The page is added after the tabs the window already has.
    EXPECT_TRUE(strip_is(other, {"Page One", "Page Two"}));
    // An unknown target is reported to the caller as an error, and no window is made for it.
    auto missing = invoke_from("main", "reattach_tab",
                               {{"targetLabel", "win-999"}, {"url", "x"}, {"title", "x"}});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "re-attach target window win-999 missing");
}

using TabMenu = WindowsTest;

TEST_F(TabMenu, PopsUpAtThePointerAndSendsTheChoiceToTheFocusedWindowsChrome) {
    collect("main", "menu://tab-action");
    ASSERT_TRUE(activate_window("main"));
    // The menu opens where the pointer is, so the pointer goes into the window first.
    move_pointer(on_screen("main", {300, 300}));
    // The first id is itself a JSON text with quotes in it, and has to come back unchanged. The
    // entry marked as a separator has a label too, which must not turn it into an item.
    const Json items = Json::parse(R"([
        {"id": "{\"t\":\"probe\",\"n\":1}", "label": "First"},
        {"id": "x", "label": "Hidden behind a separator", "separator": true},
        {"id": "second", "label": "Second", "checked": true}])");
    auto shown = invoke_from("main", "popup_tab_menu", {{"chrome", "main"}, {"items", items}});
    ASSERT_TRUE(shown) << shown.error();
    // Keys sent before the menu is up would go to the page instead.
    ASSERT_TRUE(wait_until(popup_menu_shown));
    // The first Down selects the first entry, and Return chooses it.
    press_keys("Down Return");
    EXPECT_TRUE(wait_until([] {
        // The payload is a string, so its collected form has quotes around it and escaped ones
        // inside.
        return seen("main", "menu://tab-action") ==
               std::vector<std::string>{R"("{\"t\":\"probe\",\"n\":1}")"};
    }));
    EXPECT_TRUE(wait_until([] { return !popup_menu_shown(); }));

    auto missing = invoke_from("main", "popup_tab_menu", {{"chrome", "win-999"}, {"items", items}});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "window win-999 missing");
    // One item whose id is a number. The message has to name the argument, the position counted
    // from 0, and the type that was found.
    auto malformed =
        invoke_from("main", "popup_tab_menu", {{"chrome", "main"}, {"items", {{{"id", 1}}}}});
    ASSERT_FALSE(malformed);
    EXPECT_EQ(malformed.error(),
              "popup_tab_menu: argument \"items\" item 0: \"id\" must be a string, not a number");
}

// ---- The menu bar's shortcuts ----

using MenuShortcuts = WindowsTest;

TEST_F(MenuShortcuts, WorkWhileAPageInASecondWindowHasTheKeyboardFocus) {
    const std::string other = open_window_on(Pages::server().url("/field"), "Field");
    ASSERT_TRUE(activate_window(other));
    click_in_window(other, {400, 300});
    // Asks the page's own document, under the tab's label, not the chrome around it. The shortcuts
    // are to be tested while the page has the keyboard.
    ASSERT_TRUE(wait_until(
        [&] { return value_in(last_tab_of(other), "document.hasFocus()") == Json(true); }));
    // From here on the choices are recorded but not carried out. Otherwise ctrl+w would close the
    // very tab under test, and ctrl+t would take the focus away from it.
    recorded().hold_menu_choices = true;
    struct Case {
        const char* keys;
        const char* id;
    };
    const Case cases[] = {
        {"ctrl+t", "new_tab"},
        {"ctrl+shift+n", "new_incognito_window"},
        {"ctrl+w", "close_tab"},
        {"ctrl+p", "print"},
        {"ctrl+f", "find"},
        {"ctrl+bracketleft", "back"},
        {"ctrl+bracketright", "forward"},
        {"ctrl+r", "reload"},
        {"ctrl+shift+r", "hard_reload"},
        {"ctrl+l", "focus_address"},
        {"ctrl+alt+i", "inspect"},
        {"ctrl+shift+bracketleft", "prev_tab"},
        {"ctrl+shift+bracketright", "next_tab"},
    };
    for (const Case& c : cases) {
        // Counts before pressing, because the record also holds the choices of earlier keys and
        // tests.
        const size_t before = menu_choices().size();
        press_keys(c.keys);
        // Fatal on purpose: without a recorded choice, back() below would read an older entry or,
        // on an empty list, have undefined behavior.
        ASSERT_TRUE(wait_until([&] { return menu_choices().size() == before + 1; }, 5s)) << c.keys;
        EXPECT_EQ(menu_choices().back().id, c.id) << c.keys;
        EXPECT_EQ(menu_choices().back().focused, other) << c.keys;
    }
    // The page kept the focus and saw none of these keys as typing.
    EXPECT_EQ(value_in(last_tab_of(other), "document.getElementById('field').value"), "hello");
}

TEST_F(MenuShortcuts, ControlTInASecondWindowsPageOpensTheTabInThatWindow) {
    const std::string other = open_window_on(Pages::server().url("/field"), "Field");
    ASSERT_TRUE(activate_window(other));
    click_in_window(other, {400, 300});
    ASSERT_TRUE(wait_until(
        [&] { return value_in(last_tab_of(other), "document.hasFocus()") == Json(true); }));
    // What main's strip holds depends on the tests before this one, so it is compared with itself
    // and not with a fixed list.
    const auto main_strip = strip("main");
    // The hold on menu choices is off here, so this choice is recorded and carried out as well.
    press_keys("ctrl+t");
    EXPECT_TRUE(strip_is(other, {"Field", "New Tab"}));
    EXPECT_EQ(strip("main"), main_strip);
    // The keyboard focus leaves the page for the new tab's address field; the strip shows the
    // tab a moment before the field has the focus.
    ASSERT_TRUE(wait_until([&] {
        return value_in(other,
                        "document.hasFocus() && "
                        "document.activeElement?.className === 'address-field'") == Json(true);
    }));
    type_text("typed");
    EXPECT_TRUE(wait_until([&] {
        return value_in(other, "document.querySelector('.address-field').value") == Json("typed");
    }));
    // last_tab_of() still has to name the page with the field. That holds as long as a New Tab
    // sends no create_tab request of its own.
    EXPECT_EQ(value_in(last_tab_of(other), "document.getElementById('field').value"), "hello");
}

// The standard items have no shortcuts of their own here (pages keep Ctrl+C and the like), so
// the test activates them as their menu entries do.
void activate_standard_item(const char* action, const char* parameter = nullptr) {
    // Actions belong to the application on GTK's main thread. The call waits until the lambda is
    // done, so capturing the arguments by reference is sound.
    shell::MainThread::run_sync([&] {
        // The new variant has a floating reference, which the activation takes over, so there is
        // nothing to free. Actions without a parameter get null.
        g_action_group_activate_action(G_ACTION_GROUP(g_application_get_default()), action,
                                       parameter ? g_variant_new_string(parameter) : nullptr);
        return true;
    });
}

// Closes the about dialog when one is shown; whether one was.
bool close_about_dialog() {
    // Looks and closes in one step, so it can be handed to wait_until as it is: it answers false
    // until the dialog appears, then closes it and answers true.
    return shell::MainThread::run_sync([] {
               bool found = false;
               GList* windows = gtk_window_list_toplevels();
               for (GList* item = windows; item; item = item->next) {
                   if (GTK_IS_ABOUT_DIALOG(item->data) &&
                       gtk_widget_get_visible(GTK_WIDGET(item->data))) {
                       // Read before the dialog is destroyed, since the name belongs to the
                       // dialog. A dialog with another program name is closed too, but the answer
                       // is then false.
                       found = std::string(gtk_about_dialog_get_program_name(
                                   GTK_ABOUT_DIALOG(item->data))) == "Vessaro";
                       gtk_widget_destroy(GTK_WIDGET(item->data));
                   }
               }
               g_list_free(windows);
               return found;
           })
        .value_or(false);
}

TEST_F(MenuShortcuts, StandardItemsActOnTheFocusedWindowAndItsFocusedPage) {
    const std::string other = open_window_on(Pages::server().url("/field"), "Field");
    ASSERT_TRUE(activate_window(other));
    const std::string tab = last_tab_of(other);
    click_in_window(other, {400, 300});
    ASSERT_TRUE(
        wait_until([&] { return value_in(tab, "document.activeElement.id") == Json("field"); }));

    // Edit commands take effect in the page some time after they are activated, so each result is
    // awaited before the next command. A paste sent too early could meet the field before the cut.
    auto field_is = [&](const char* text) {
        return wait_until(
            [&] { return value_in(tab, "document.getElementById('field').value") == Json(text); });
    };
    // The text goes from "hello" to empty with the cut, back with the paste, to empty with the
    // undo and back again with the redo. Cut fills the clipboard that the paste then uses.
    activate_standard_item("edit", "SelectAll");
    activate_standard_item("edit", "Cut");
    EXPECT_TRUE(field_is(""));
    activate_standard_item("edit", "Paste");
    EXPECT_TRUE(field_is("hello"));
    activate_standard_item("edit", "Undo");
    EXPECT_TRUE(field_is(""));
    activate_standard_item("edit", "Redo");
    EXPECT_TRUE(field_is("hello"));

    activate_standard_item("about");
    EXPECT_TRUE(wait_until(close_about_dialog));

    // The about dialog may have taken the focus, and minimize acts on the window that has it.
    ASSERT_TRUE(activate_window(other));
    activate_standard_item("minimize");
    // Also true when no window has the focus at all after the minimizing.
    EXPECT_TRUE(wait_until([&] { return browser().windows.focused_window() != other; }));
}

// ---- Moving tabs between windows, as the user does ----

using TabMoves = WindowsTest;

TEST_F(TabMoves, ATabDraggedOutOfATwoTabWindowOpensInANewWindowOnTheSamePage) {
    const std::string source = open_window_on(Pages::server().url("/one"), "Page One");
    open_tab_in(source, Pages::server().url("/two"), {"Page One", "Page Two"});
    // Out of the way: main small in the bottom-right corner, the source at the top left; the
    // drop lands on the bare desktop to the right of the source.
    browser().windows.set_window_size("main", {680, 480}, shell::Unit::Logical);
    place_window("main", {900, 480});
    place_window(source, {0, 0});
    const auto before = label_set();
    // Index 1 is the second tab, Page Two.
    drag_pointer(tab_on_screen(source, 1), {1450, 200});

    const std::string torn = new_window(before);
    ASSERT_FALSE(torn.empty());
    ASSERT_TRUE(wait_for_chrome(torn));
    // Unlike a window opened by address alone, one made by a drag is also given the tab's title in
    // its seed.
    EXPECT_EQ(value_in(torn, "JSON.stringify(window.__VESSARO_TEAROFF__)"),
              R"({"url":")" + Pages::server().url("/two") + R"(","title":"Page Two"})");
    EXPECT_TRUE(strip_is(torn, {"Page Two"}));
    // The strip shows only a title; this asks the page in the new tab which address it really
    // loaded.
    EXPECT_TRUE(wait_until(
        [&] { return value_in(last_tab_of(torn), "location.pathname") == Json("/two"); }));
    EXPECT_TRUE(strip_is(source, {"Page One"}));
    browser().windows.set_window_size("main", {1280, 820}, shell::Unit::Logical);
}

TEST_F(TabMoves, ATabDroppedOnAnotherWindowsStripMovesThere) {
    const std::string source = open_window_on(Pages::server().url("/one"), "Page One");
    open_tab_in(source, Pages::server().url("/two"), {"Page One", "Page Two"});
    const std::string target = open_window_on(Pages::server().url("/three"), "Page Three");
    browser().windows.set_window_size("main", {680, 480}, shell::Unit::Logical);
    place_window("main", {900, 480});
    // At 700 wide the source ends before the target's left edge at 760, so the two strips lie side
    // by side and neither covers the other.
    browser().windows.set_window_size(source, {700, 500}, shell::Unit::Logical);
    browser().windows.set_window_size(target, {700, 500}, shell::Unit::Logical);
    place_window(source, {0, 0});
    place_window(target, {760, 0});
    // The tab's place is read from the layout and then used for the pointer, so the smaller size
    // has to be in force first.
    ASSERT_TRUE(wait_until([&] {
        auto size = browser().windows.window_inner_size(source);
        return size && size->width == 700;
    }));
    // 20 pixels down is within the strip band, so this drop moves the tab into the window instead
    // of tearing it off.
    drag_pointer(tab_on_screen(source, 1), on_screen(target, {500, 20}));

    EXPECT_TRUE(strip_is(target, {"Page Three", "Page Two"}));
    EXPECT_TRUE(strip_is(source, {"Page One"}));
    // No window was added for the tab, and the source stays open because one tab is left in it.
    EXPECT_EQ(window_labels(), (std::vector<std::string>{"main", source, target}));
    browser().windows.set_window_size("main", {1280, 820}, shell::Unit::Logical);
}

TEST_F(TabMoves, ATabMovedWithTheMenuToAnotherWindowArrivesThereAndLeavesTheSource) {
    const std::string source = open_window_on(Pages::server().url("/one"), "Page One");
    open_tab_in(source, Pages::server().url("/two"), {"Page One", "Page Two"});
    const auto main_strip = strip("main");
    ASSERT_TRUE(activate_window(source));
    right_click(tab_on_screen(source, 1));
    ASSERT_TRUE(wait_until(popup_menu_shown));
    // "Move to New Window", then "Move to " + the title of main, the only other window.
    press_keys("Down Down Return");

    // The moved tab goes to the end of main's strip, whatever main held before.
    auto expected = main_strip;
    expected.push_back("Page Two");
    EXPECT_TRUE(strip_is("main", expected));
    EXPECT_TRUE(strip_is(source, {"Page One"}));
}

TEST_F(TabMoves, MovingTheOnlyTabOfAWindowToAnotherWindowClosesTheSourceWindow) {
    const std::string source = open_window_on(Pages::server().url("/three"), "Page Three");
    const auto main_strip = strip("main");
    ASSERT_TRUE(activate_window(source));
    right_click(tab_on_screen(source, 0));
    ASSERT_TRUE(wait_until(popup_menu_shown));
    // No "Move to New Window" for an only tab: the first entry moves it to main.
    press_keys("Down Return");

    auto expected = main_strip;
    expected.push_back("Page Three");
    EXPECT_TRUE(strip_is("main", expected));
    // Its last tab gone, the source window closes by itself. The test before this one shows that a
    // window with a tab left stays.
    EXPECT_TRUE(wait_until([&] { return !browser().windows.has_window(source); }));
}

// ---- Transparency (needs a compositing manager) ----

struct Rgb {
    // Plain integers and not bytes, so that the differences taken in close_to() can be negative.
    int r = 0;
    int g = 0;
    int b = 0;
};

std::optional<Rgb> pixel(GdkPixbuf* image, int x, int y) {
    // A point outside the image gives no color, instead of reading beyond the pixel data.
    if (x < 0 || y < 0 || x >= gdk_pixbuf_get_width(image) || y >= gdk_pixbuf_get_height(image)) {
        return std::nullopt;
    }
    // Rows may be padded, so the row stride is used and not width times channels. With 3 channels
    // and a stride of 12, pixel (1, 2) starts at byte 2 * 12 + 3 = 27.
    const guchar* p = gdk_pixbuf_get_pixels(image) + y * gdk_pixbuf_get_rowstride(image) +
                      x * gdk_pixbuf_get_n_channels(image);
    return Rgb{p[0], p[1], p[2]};
}

// Allows a difference of 8 in each channel, so red 0x1e (30) matches from 22 to 38. No color
// counts as not close, which makes a negated call true for a point outside the image.
bool close_to(const std::optional<Rgb>& color, Rgb expected) {
    return color && std::abs(color->r - expected.r) <= 8 && std::abs(color->g - expected.g) <= 8 &&
           std::abs(color->b - expected.b) <= 8;
}

using PanelTransparency = WindowsTest;

TEST_F(PanelTransparency, APanelFloatsOverTheOwnersPageWhichShowsThroughItsMargins) {
    const std::string owner = open_window_on(Pages::server().url("/blue"), "Blue");
    browser().windows.set_window_size("main", {680, 480}, shell::Unit::Logical);
    place_window("main", {900, 480});
    browser().windows.set_window_size(owner, {900, 560}, shell::Unit::Logical);
    // The owner's content starts near x = 40, so the panel, at 420 in it and 400 wide, ends near
    // 860. That is clear of main, which starts at 900.
    place_window(owner, {40, 40});
    ASSERT_TRUE(activate_window(owner));
    ASSERT_TRUE(
        invoke_from(owner, "show_tool_overlay",
                    // A tool without a panel of its own: its page keeps the placeholder card,
                    // whose margin shows what lies beneath the panel.
                    {{"tool", "probe"},
                     {"owner", owner},
                     {"x", 420},
                     {"y", 90},
                     {"width", 400},
                     {"height", 230},
                     {"focusable", false},
                     {"data", {{"url", Pages::server().url("/blue")}, {"title", "Blue"}}}}));
    const std::string panel = "tool-probe-" + owner;
    ASSERT_TRUE(wait_for_chrome(panel));
    ASSERT_TRUE(wait_until([&] {
        return value_in(panel, "!!document.querySelector('.overlay-placeholder')") == Json(true);
    }));
    // The pixels are looked up relative to the panel's own place on the screen, which is read once
    // the panel's page is up.
    const auto origin = browser().windows.window_inner_position(panel);
    ASSERT_TRUE(origin);

    const std::string shot =
        (std::filesystem::temp_directory_path() / "vessaro-panel.png").string();
    // Declared outside the wait because each attempt replaces it, and the last one is released
    // after the wait.
    GdkPixbuf* image = nullptr;
    // Compositing catches up within a few frames; look until the card is on screen.
    ASSERT_TRUE(wait_until([&] {
        if (image) {
            g_object_unref(image);
            image = nullptr;
        }
        // ImageMagick's import takes the whole screen, composited as the user sees it. If it
        // fails, that counts as one more try and not as a failed test.
        if (std::system(("import -window root " + shot + " >/dev/null 2>&1").c_str()) != 0) {
            return false;
        }
        image = gdk_pixbuf_new_from_file(shot.c_str(), nullptr);
        const int x = static_cast<int>(origin->x);
        const int y = static_cast<int>(origin->y);
        // Both conditions are needed. The point (4, 4) lies in the margin and has to show the
        // page's blue; (200, 40) lies on the card and must not, or an owner without any panel
        // drawn over it would pass too.
        return image && close_to(pixel(image, x + 4, y + 4), {0x1e, 0x50, 0xc8}) &&
               !close_to(pixel(image, x + 200, y + 40), {0x1e, 0x50, 0xc8});
    })) << "the panel's margin does not show the page beneath, or its card is missing";
    if (image) {
        g_object_unref(image);
    }
    // The cropped picture is written only when the variable names a directory.
    if (const char* out = std::getenv("VESSARO_SCREENSHOT_DIR")) {
        const auto owner_origin =
            browser().windows.window_inner_position(owner).value_or(shell::Point{});
        // The owner window with its frame: 900×560 of content below a title bar.
        const std::string crop =
            "902x582+" + whole(owner_origin.x - 1) + "+" + whole(owner_origin.y - 21);
        // +repage drops the offset that the crop leaves in the image, and -strip leaves out its
        // metadata.
        EXPECT_EQ(std::system(("convert " + shot + " -crop " + crop + " +repage -strip " +
                               (std::filesystem::path(out) / "panel-over-page.png").string())
                                  .c_str()),
                  0);
    }
    browser().windows.set_window_size("main", {1280, 820}, shell::Unit::Logical);
}

}  // namespace
}  // namespace vessaro::test

// Runs the tests in the real browser, with two of its hooks wrapped so that they first record and
// then pass the call on. The tests read these records through last_tab_of() and menu_choices().
int main(int argc, char** argv) {
    using namespace vessaro;
    return test::run_browser_tests(argc, argv, [](shell::ApplicationSetup& setup) {
        // The original is copied and captured by value, because setup.on_command is replaced in
        // the next statement. Calling it through `setup` would make the wrapper call itself.
        auto commands = setup.on_command;
        setup.on_command = [commands](shell::Shell& shell, shell::CommandRequest request,
                                      shell::CommandReply reply) {
            // Looking up members with value() throws on JSON that is not an object, so the
            // arguments are checked first. The names are read here, before the request is moved
            // into the original handler.
            if (request.name == "create_tab" && request.args.is_object()) {
                // The lock covers this block alone and is released before the command runs.
                std::lock_guard lock(test::recorded().mutex);
                test::recorded().created_tabs.emplace_back(request.args.value("chrome", ""),
                                                           request.args.value("id", ""));
            }
            commands(shell, std::move(request), std::move(reply));
        };
        auto handle = setup.on_menu_action;
        setup.on_menu_action = [handle](shell::Shell& shell, const std::string& id) {
            {
                // The inner block ends the lock before the handler is called, so the handler
                // cannot keep a test waiting for the record.
                std::lock_guard lock(test::recorded().mutex);
                test::recorded().menu_choices.push_back(
                    {id, shell.windows.focused_window().value_or("")});
            }
            // A setup without a menu handler is allowed: the choice is then recorded and nothing
            // else happens.
            if (!test::recorded().hold_menu_choices && handle) {
                handle(shell, id);
            }
        };
    });
}
