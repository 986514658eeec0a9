// Takes the chrome's screenshots for the documentation: the real browser with pages from a
// loopback server, driven through the keyboard, each shot cropped to its window. Run it
// through tools/screenshots.sh; it writes to $VESSARO_SCREENSHOT_DIR (else the current
// directory).

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "base/config.h"
#include "base/labels.h"
#include "support/browser_harness.h"
#include "support/desktop_input.h"
#include "support/loopback_server.h"

namespace vessaro::test {
namespace {

// One size for the whole set: capture resizes a window to it and waits for it, both capture
// functions park the pointer four units inside its bottom right corner, and capture_with_panels
// crops the screen to it. Changing it changes all of these together.
constexpr shell::Size kShotSize{1100, 620};

std::filesystem::path shot_path(const std::string& name) {
    // An unset variable and an empty one both give ".", so the shots land in the current
    // directory. With /tmp/shots set, strip-light.png becomes /tmp/shots/strip-light.png.
    const char* dir = std::getenv("VESSARO_SCREENSHOT_DIR");
    return std::filesystem::path(dir && *dir ? dir : ".") / name;
}

// True only when the script yields exactly true. An eval without a value, null or a number counts
// as false, so the script has to end in a boolean, hence the !! in front of the queries passed
// here.
bool chrome_shows(const std::string& window, const std::string& script) {
    auto value = eval(window, script, 5s);
    return value && *value == Json(true);
}

// Gives -1 when the chrome does not answer, which is not the same as a strip with no tabs. While
// polling, such a read cannot match before + 1 once before is a real count, so the wait goes on.
int tab_count(const std::string& window) {
    auto count = eval(window, "document.querySelectorAll('.tab-strip [role=tab]').length", 5s);
    return count && count->is_number() ? count->get<int>() : -1;
}

// activeElement keeps naming the field while another window has the keyboard, so hasFocus is asked
// as well. The class must be exactly address-field.
bool address_field_focused(const std::string& window) {
    return chrome_shows(
        window, "document.hasFocus() && document.activeElement?.className === 'address-field'");
}

std::string strip(const std::string& window) {
    auto tabs = eval(window,
                     "[...document.querySelectorAll('.tab-strip [role=tab]')].map((t) => "
                     "t.textContent).join(' | ')",
                     5s);
    return tabs && tabs->is_string() ? tabs->get<std::string>() : "";
}

// Types `url` into the focused address field, submits it and waits until the strip ends with
// `title`. The menu's shortcuts may overtake keys the chrome has not handled yet, so each step
// waits for the one before it.
void enter_address(const std::string& window, const std::string& url, const std::string& title) {
    // The fatal assertions return from this helper, not from the test that called it, and they
    // need a function returning void.
    ASSERT_TRUE(wait_until([&] { return address_field_focused(window); }));
    ASSERT_TRUE(type_address(url, window));
    press_keys("Return");
    // This looks at the end of the strip, so the active tab must be the last one. Entered in an
    // earlier tab, the address would load but the wait would still look at another tab's title.
    ASSERT_TRUE(wait_until([&] { return strip(window).ends_with(title); })) << strip(window);
}

// Opens a new tab with Control+T and loads `url` in it.
void open_tab(const std::string& window, const std::string& url, const std::string& title) {
    const int before = tab_count(window);
    press_keys("ctrl+t");
    // The count alone is not enough: the new tab must also be last and still called New Tab, so
    // that enter_address then waits for that tab's title to change.
    ASSERT_TRUE(wait_until(
        [&] { return tab_count(window) == before + 1 && strip(window).ends_with("New Tab"); }));
    enter_address(window, url, title);
}

bool spinning(const std::string& window) {
    return chrome_shows(window, "!!document.querySelector('.tab-strip .tab-icon.spin')");
}

// The negation is inside the script, so a chrome that does not answer counts as not hidden and a
// wait on this keeps polling.
bool toolbar_hidden(const std::string& window) {
    return chrome_shows(window, "!document.querySelector('.chrome-bar .toolbar')");
}

// Sizes the window for the shot, moves the pointer off the chrome and lets animations end.
void capture(const std::string& window, const std::string& name) {
    browser().windows.set_window_size(window, kShotSize, shell::Unit::Logical);
    // The new size may not hold as soon as it is set, so the shot waits until the window itself
    // reports 1100 by 620.
    ASSERT_TRUE(wait_until([&] {
        auto size = browser().windows.window_inner_size(window);
        return size && size->width == kShotSize.width && size->height == kShotSize.height;
    }));
    point_in_window(window, {kShotSize.width - 4, kShotSize.height - 4});
    std::this_thread::sleep_for(800ms);
    ASSERT_TRUE(capture_window(window, shot_path(name).string()));
}

// A server that takes connections and never answers: its pages stay loading.
class SilentServer {
public:
    SilentServer() {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which asks the system for any free port.
        // getsockname below then reads back the one it chose, so bind has to come first.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), size);
        // Nothing here calls accept. The system completes the handshake for connections waiting in
        // the backlog, so the browser connects and then waits for a reply that does not come.
        listen(m_socket, 8);
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() { close(m_socket); }
    // The port is known once the constructor has run, so the address differs from run to run and
    // must be asked for here.
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    int m_socket = -1;
    int m_port = 0;
};

// Shapes are drawn in a 16 by 16 box, so their coordinates run from 0 to 16. The markup uses
// single quotes, which keeps the C++ literals free of escapes.
std::string icon(const std::string& shape) {
    return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'>" + shape + "</svg>";
}

// The style goes inside the body rule, so it must be plain declarations without braces. An empty
// icon_path leaves out the icon link, as the reading list does, and script is added after the main
// element as a complete script tag. Nothing is escaped, so the arguments must be ready HTML.
std::string page(const std::string& title, const std::string& icon_path, const std::string& style,
                 const std::string& body, const std::string& script = "") {
    return "<!doctype html><meta charset='utf-8'><title>" + title + "</title>" +
           (icon_path.empty() ? "" : "<link rel='icon' href='" + icon_path + "'>") +
           "<style>body{margin:0;font:15px/1.5 system-ui,sans-serif;" + style +
           "} main{max-width:640px;margin:56px auto;padding:0 24px} h1{font-size:30px;margin:0 0 "
           "12px}"
           " p{margin:0 0 12px;opacity:.8}</style><main>" +
           body + "</main>" + script;
}

// Eight titles shared by the forty article pages, which take them in turn. The count is read with
// std::size, so titles can be added or removed here alone.
constexpr const char* kArticles[] = {"Release notes",
                                     "Weather in Oslo",
                                     "A short history of typefaces",
                                     "Bread at home",
                                     "Trains across the Alps",
                                     "Reading list",
                                     "How tides work",
                                     "Garden diary"};

// The tests share one browser and build on each other in the order written. The main window ends
// up with the release notes in tab 1, the silent server in tab 2, the weather in tab 3, then the
// reading list, the account page and the error page. The last test selects tabs 1 and 3 by
// position, so adding or moving a tab before them, or running that test alone, breaks it.
class Screenshots : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new LoopbackServer;
        auto& server = *s_server;
        server.set_html("/notes",
                        page("Release notes", "/notes.svg", "background:#f8fafc;color:#0f172a",
                             "<h1>Release notes</h1><p>Tabs now remember where you left them.</p>"
                             "<p>The address row slides in when you need it and out of the way when"
                             " you don't.</p>"));
        server.set("/notes.svg",
                   {200,
                    "image/svg+xml",
                    icon("<rect x='1' y='1' width='14' height='14' rx='4' fill='#2a53cd'/>"
                         "<path d='M4 5h8M4 8h8M4 11h5' stroke='#fff' stroke-width='1.6'/>"),
                    {}});
        server.set_html("/weather",
                        page("Weather in Oslo", "/weather.svg", "background:#fff7ed;color:#431407",
                             "<h1>Oslo, 4°</h1><p>Light snow in the evening. Wind from the north,"
                             " 3 m/s.</p>"));
        server.set(
            "/weather.svg",
            {200, "image/svg+xml", icon("<circle cx='8' cy='8' r='4.5' fill='#f59e0b'/>"), {}});
        server.set_html("/reading",
                        page("Reading list", "", "background:#fff;color:#111827",
                             "<h1>Reading list</h1><p>Three articles saved for later.</p>"));
        // The page's script sets the identity on its window. Its mood and mode are what the dark
        // mode test waits for in the chrome, so 'dark' here and the colour scheme checked there
        // must change together.
        server.set_html(
            "/me", page("Your account", "/me.svg", "background:#06000d;color:#ece9f8",
                        "<h1>Good evening, Ada</h1><p>Your browser follows the Space mood.</p>",
                        "<script>window.__VESSARO_BROWSER__ = {signedIn: true, name: 'Ada',"
                        " mood: 'space', mode: 'dark'};</script>"));
        server.set(
            "/me.svg",
            {200,
             "image/svg+xml",
             icon("<circle cx='8' cy='8' r='7' fill='#7c3aed'/><circle cx='8' cy='6.5' r='2.4'"
                  " fill='#fff'/><path d='M3.8 12.6c1-1.9 2.5-2.8 4.2-2.8s3.2.9 4.2 2.8'"
                  " fill='#fff'/>"),
             {}});
        for (int n = 1; n <= 40; n += 1) {
            // Article 1 takes the first title, article 8 the last and article 9 the first again,
            // since (9 - 1) % 8 is 0. Each third article has the weather icon and the others the
            // notes icon.
            server.set_html("/article/" + std::to_string(n),
                            page(kArticles[static_cast<size_t>(n - 1) % std::size(kArticles)],
                                 n % 3 == 0 ? "/weather.svg" : "/notes.svg",
                                 "background:#fff;color:#111827", "<h1>Article</h1>"));
        }
        // Both servers must stand before the first test asks them for an address, and both live
        // until the last test is done.
        s_silent = new SilentServer;
        ASSERT_TRUE(wait_for_chrome("main"));
        ASSERT_TRUE(activate_window("main"));
        browser().windows.set_window_size("main", kShotSize, shell::Unit::Logical);
    }
    static void TearDownTestSuite() {
        delete s_server;
        delete s_silent;
    }
    static inline LoopbackServer* s_server = nullptr;
    static inline SilentServer* s_silent = nullptr;
};

TEST_F(Screenshots, StripInLightModeWithTitlesFaviconsAndALoadingTab) {
    enter_address("main", s_server->url("/notes"), "Release notes");
    // A server that never answers keeps its tab loading.
    open_tab("main", s_silent->url("/slow"), "127.0.0.1");
    // Two pages that do load are opened after the silent one, so the spinner is in a background
    // tab and the active tab can finish and hide its toolbar.
    open_tab("main", s_server->url("/weather"), "Weather in Oslo");
    open_tab("main", s_server->url("/reading"), "Reading list");
    ASSERT_TRUE(wait_until([] { return toolbar_hidden("main") && spinning("main"); }));
    capture("main", "strip-light.png");
}

TEST_F(Screenshots, SpaceMoodInDarkModeFromASignedInServicePage) {
    // The account page on 127.0.0.1, a trusted host here, hands over the signed-in identity.
    open_tab("main", s_server->url("/me"), "Your account");
    ASSERT_TRUE(wait_until([] {
        return chrome_shows("main", "document.documentElement.style.colorScheme === 'dark'") &&
               toolbar_hidden("main");
    }));
    // The address row shows the mood's colours too.
    press_keys("ctrl+l");
    // The field must have the focus before End is pressed, or the key could go to the page and
    // scroll it.
    ASSERT_TRUE(wait_until([] { return address_field_focused("main"); }));
    // Control+L leaves the address selected, so that typing replaces it. End drops the selection,
    // and the shot shows the plain address with the mood's colours.
    press_keys("End");
    capture("main", "space-dark.png");
}

TEST_F(Screenshots, ErrorPageOfARefusedAddress) {
    // The engine refuses this port; the address row stays open beside the error page.
    open_tab("main", "http://127.0.0.1:9/", "127.0.0.1");
    // The error page must be there and the active tab's spinner gone, or the shot could catch the
    // change halfway.
    ASSERT_TRUE(wait_until([] {
        return chrome_shows("main",
                            "!!document.querySelector('.error-page') && "
                            "!document.querySelector('.tab-active .spin')");
    }));
    capture("main", "error-page.png");
}

TEST_F(Screenshots, CrowdedStrip) {
    // Forty pages, as links opened in new tabs would bring them; the strip scrolls to the
    // newest.
    for (int n = 1; tab_count("main") < 40; n += 1) {
        const int before = tab_count("main");
        browser().events.emit_to("main", "tab://open-new",
                                 Json(s_server->url("/article/" + std::to_string(n))));
        // Waiting for each tab before sending the next event keeps the count in step, so no event
        // is sent on the strength of an old count.
        ASSERT_TRUE(wait_until([&] { return tab_count("main") == before + 1; }));
    }
    // Only the tab of the server that never answers is still loading.
    ASSERT_TRUE(wait_until(
        [] {
            return chrome_shows("main",
                                "document.querySelectorAll('.tab-strip .spin').length <= 1");
        },
        60s));
    ASSERT_TRUE(wait_until([] { return toolbar_hidden("main"); }));
    capture("main", "strip-crowded.png");
}

TEST_F(Screenshots, DownloadNoticesInTheirThreeTones) {
    // A download still arriving, a program refused and a file saved without a scan service.
    LoopbackServer::Response stalled{
        200, "application/octet-stream", "", {{"Content-Disposition", "attachment"}}};
    // This comes to 734,003,200 bytes, which still fits a 32-bit int. With cut_after at 262,144
    // bytes and stall set, the transfer is far from its end when the shot is taken.
    stalled.generated_bytes = 700 * 1024 * 1024;
    stalled.cut_after = 256 * 1024;
    stalled.stall = true;
    s_server->set("/dl/holiday-photos.zip", stalled);
    s_server->set(
        "/dl/setup.exe",
        {200, "application/octet-stream", "MZ\x90", {{"Content-Disposition", "attachment"}}});
    s_server->set(
        "/dl/minutes.txt",
        {200, "text/plain", "Minutes of the meeting", {{"Content-Disposition", "attachment"}}});
    s_server->set_html("/downloads",
                       page("Downloads", "/notes.svg", "background:#f8fafc;color:#0f172a",
                            "<h1>Files for the trip</h1><p><a href='/dl/holiday-photos.zip'>"
                            "Photos</a> · <a href='/dl/setup.exe'>Installer</a> · "
                            "<a href='/dl/minutes.txt'>Minutes</a></p>"));
    press_keys("ctrl+l");
    // The page replaces the one in the active tab instead of opening a new tab, so that tab has to
    // be the last in the strip for the title wait to succeed.
    enter_address("main", s_server->url("/downloads"), "Downloads");
    const auto pills = [] {
        auto count = eval("main", "document.querySelectorAll('.download-pill').length", 5s);
        return count && count->is_number() ? count->get<int>() : -1;
    };
    for (const char* link : {"holiday-photos.zip", "setup.exe", "minutes.txt"}) {
        // The pills are counted before each address is entered, and each download must add exactly
        // one. An earlier notice that went away in the meantime would upset the count.
        const int before = pills();
        press_keys("ctrl+l");
        ASSERT_TRUE(wait_until([&] { return address_field_focused("main"); }));
        // enter_address cannot be used here: a download leaves the tab on its page, so no new
        // title would appear at the end of the strip. The new pill is the sign that the address
        // was taken.
        type_text(s_server->url(std::string("/dl/") + link));
        press_keys("Return");
        ASSERT_TRUE(wait_until([&] { return pills() == before + 1; }));
    }
    // A notice can appear before its final tone is known, so the count reached above is not enough
    // and the warning has to be waited for too.
    ASSERT_TRUE(wait_until(
        [&] { return chrome_shows("main", "!!document.querySelector('.download-pill-warn')"); }));
    capture("main", "download-notices.png");
}

TEST_F(Screenshots, PrivateWindow) {
    // The labels are noted before the window is asked for. The new window is then the one whose
    // label is not among them, which works without knowing how labels are formed.
    const auto before = browser().windows.window_labels();
    ASSERT_TRUE(invoke_from("main", "open_incognito_window", Json::object()));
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
    enter_address(window, s_server->url("/notes"), "Release notes");
    open_tab(window, s_server->url("/weather"), "Weather in Oslo");
    // In this window both tabs load fully, so here no spinner may be left, unlike in the main
    // window's strip.
    ASSERT_TRUE(wait_until([&] { return toolbar_hidden(window) && !spinning(window); }));
    capture(window, "private-window.png");
}

TEST_F(Screenshots, PrivateStartPage) {
    const auto before = browser().windows.window_labels();
    // The shortcut goes to whichever window has the keyboard, here the one the test before left
    // active. That window is already in the list taken above, so it is not mistaken for the new
    // one.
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
    ASSERT_TRUE(wait_until([&] { return address_field_focused(window); }));
    capture(window, "private-start.png");
}

// The owner window with the panels floating over it, as the display composes them: the screen
// cropped to the window's content area.
void capture_with_panels(const std::string& window, const std::string& name) {
    // Unlike capture, this does not resize the window. The crop is right only if the window
    // already has the shot size, so the caller sets it first.
    point_in_window(window, {kShotSize.width - 4, kShotSize.height - 4});
    std::this_thread::sleep_for(800ms);
    const auto origin = browser().windows.window_inner_position(window);
    ASSERT_TRUE(origin);
    // Cuts the fraction off, since the crop takes whole numbers. A window content origin of 40 and
    // 72.9 gives 1100x620+40+72.
    const auto whole = [](double value) { return std::to_string(static_cast<long>(value)); };
    const std::string crop = whole(kShotSize.width) + "x" + whole(kShotSize.height) + "+" +
                             whole(origin->x) + "+" + whole(origin->y);
    // The panels are windows of their own, so a shot of the owner alone would miss them and the
    // root window is taken instead. +repage drops the crop's offset from the image. The output is
    // thrown away, so the exit status is the only sign of failure.
    ASSERT_EQ(std::system(("import -window root -crop " + crop + " +repage " +
                           shot_path(name).string() + " >/dev/null 2>&1")
                              .c_str()),
              0);
}

bool click_in_chrome(const std::string& window, const std::string& selector) {
    return click_chrome_element(window, selector);
}

// Waits until the tool panel has the size its page asked for (it sizes itself after showing).
bool panel_ready(const std::string& tool, const std::string& selector) {
    // A panel's label joins its tool and its owner, as in tool-saved-main. The owner is fixed
    // here, so this serves panels of the main window only.
    const std::string label = "tool-" + tool + "-main";
    return wait_until([&] {
        auto shown =
            eval(label, "!!document.querySelector(" + to_json_text(Json(selector)) + ")", 2s);
        auto size = browser().windows.window_inner_size(label);
        // The element alone may be there before the panel has grown, so the width is checked as
        // well. Until the panel answers, the missing values count as not ready.
        return shown && *shown == Json(true) && size && size->width >= 280;
    });
}

// Reveals the main window's toolbar with a click on its active tab, once no panel a toolbar
// button opened is still open: its closing may hide the toolbar.
void reveal_main_toolbar() {
    const auto shown = [] {
        return chrome_shows("main", "!!document.querySelector('.chrome-bar .toolbar')");
    };
    ASSERT_TRUE(wait_until([] {
        return chrome_shows("main", "!document.querySelector('.chrome-bar[data-toolbar-panel]')");
    }));
    // A toolbar that is already shown gets no click. This is read after the wait above, because an
    // earlier answer could be out of date once the panel closes.
    if (!shown()) {
        ASSERT_TRUE(activate_window("main"));
        ASSERT_TRUE(click_in_chrome("main", ".tab-strip [role=tab][aria-selected=true]"));
    }
    ASSERT_TRUE(wait_until(shown));
}

void hide_panel(const std::string& tool) {
    ASSERT_TRUE(invoke_from("main", "hide_tool_overlay", {{"tool", tool}, {"owner", "main"}}));
    // The window must really be gone before the next step, since the toolbar is revealed and the
    // next panel opened right after this.
    ASSERT_TRUE(
        wait_until([&] { return !browser().windows.has_window("tool-" + tool + "-main"); }));
}

TEST_F(Screenshots, ToolPanelsTheFindBarAndTheRestorePill) {
    ASSERT_TRUE(activate_window("main"));
    browser().windows.set_window_size("main", kShotSize, shell::Unit::Logical);
    // Two saved pages: the weather, then the release notes.
    // The first tab shows the release notes, the third the weather (see the first shot).
    for (const auto& [keys, title] :
         {std::pair{"ctrl+3", "Weather in Oslo"}, std::pair{"ctrl+1", "Release notes"}}) {
        ASSERT_TRUE(activate_window("main"));
        press_keys(keys);
        ASSERT_TRUE(wait_until([&] {
            // Only the start of the tab's title attribute is compared, so it may go on after the
            // page title.
            return chrome_shows("main", std::string("document.querySelector('.tab-strip "
                                                    "[aria-selected=true]')?.title.startsWith('") +
                                            title + "')");
        }));
        reveal_main_toolbar();
        ASSERT_TRUE(click_in_chrome("main", ".star-button"));
        // Waiting for the pressed state makes sure the page was saved before the next round
        // switches tabs or the list is opened.
        ASSERT_TRUE(wait_until([] {
            return chrome_shows("main",
                                "document.querySelector('.star-button')?.getAttribute('aria-"
                                "pressed') === 'true'");
        }));
    }
    ASSERT_TRUE(click_in_chrome("main", ".saved-list-button"));
    ASSERT_TRUE(panel_ready("saved", ".saved-row"));
    capture_with_panels("main", "tool-saved.png");
    hide_panel("saved");

    reveal_main_toolbar();
    ASSERT_TRUE(click_in_chrome("main", ".tool-buttons [aria-label='Share link']"));
    ASSERT_TRUE(panel_ready("share", ".share-row"));
    capture_with_panels("main", "tool-share.png");
    hide_panel("share");

    // The first round takes the shot with blocking on and then turns it off, the second takes it
    // off and turns it on again, so the setting ends as it began.
    for (const char* state : {"on", "off"}) {
        reveal_main_toolbar();
        ASSERT_TRUE(click_in_chrome("main", ".tool-buttons [aria-label^='Site information']"));
        ASSERT_TRUE(panel_ready("siteinfo", ".site-button"));
        capture_with_panels("main", std::string("tool-siteinfo-") + state + ".png");
        // The panel's first button turns blocking off (then back on) and closes it.
        ASSERT_TRUE(click_in_chrome("tool-siteinfo-main", ".site-row .site-button"));
        ASSERT_TRUE(wait_until([] { return !browser().windows.has_window("tool-siteinfo-main"); }));
    }

    ASSERT_TRUE(activate_window("main"));
    press_keys("ctrl+f");
    ASSERT_TRUE(wait_until([] { return browser().windows.has_window("tool-find-main"); }));
    // The window exists before its field has the focus, and keys typed too early would go
    // elsewhere.
    ASSERT_TRUE(wait_until([] {
        auto focused = eval("tool-find-main", "document.activeElement?.className", 2s);
        return focused && *focused == Json("find-field");
    }));
    // The word does not occur in the release notes, so the search has to end in No results.
    type_text("penguins");
    ASSERT_TRUE(wait_until([] {
        auto status =
            eval("tool-find-main", "document.querySelector('.find-status')?.textContent", 2s);
        return status && *status == Json("No results");
    }));
    capture_with_panels("main", "find-no-results.png");
    press_keys("Escape");
    ASSERT_TRUE(wait_until([] { return !browser().windows.has_window("tool-find-main"); }));

    // A new window offers the last session back.
    Json tabs = Json::array();
    for (const char* path : {"/notes", "/weather", "/reading"}) {
        // path + 1 skips the slash, so /notes is saved with the title notes.
        tabs.push_back({{"url", s_server->url(path)}, {"title", path + 1}});
    }
    // The session is stored before the window is opened, since the window offers what it finds
    // there. The value is passed as JSON text, not as a nested object, which is why it is
    // serialised first.
    ASSERT_TRUE(invoke_from(
        "main", "store_set",
        {{"key", "session"},
         {"value",
          to_json_text(Json(
              {{"tabs", tabs}, {"groups", Json::array()}, {"activeIndex", 0}, {"savedAt", 1}}))}}));
    const auto before = browser().windows.window_labels();
    ASSERT_TRUE(invoke_from("main", "open_window", {{"url", ""}, {"title", nullptr}}));
    std::string window;
    ASSERT_TRUE(wait_until([&] {
        for (const auto& label : browser().windows.window_labels()) {
            // The label check leaves out new windows of other kinds, such as a tool panel, so only
            // a browser window is taken for the one just opened.
            if (labels::is_browser_window_label(label) &&
                std::find(before.begin(), before.end(), label) == before.end()) {
                window = label;
            }
        }
        return !window.empty();
    }));
    ASSERT_TRUE(wait_for_chrome(window));
    ASSERT_TRUE(wait_until(
        [&] { return chrome_shows(window, "!!document.querySelector('.restore-pill')"); }));
    ASSERT_TRUE(activate_window(window));
    capture(window, "restore-pill.png");
}

}  // namespace
}  // namespace vessaro::test

int main(int argc, char** argv) {
    using namespace vessaro;
    // 127.0.0.1 plays the service's host.
    Config config = vessaro::config();
    // The setting must be in place before run_browser_tests starts the browser. Without it the
    // account page's identity would not be taken over, and the dark mode test would wait in vain.
    // The rest of the configuration is kept as it was.
    config.trust_loopback_hosts = true;
    set_config(config);
    return test::run_browser_tests(argc, argv);
}
