// Tabs and page observation in the running browser: tab web views driven by the commands the
// chrome sends, loopback pages on two hosts (127.0.0.1 plays a trusted service host,
// 127.0.0.2 a streaming site and an untrusted host), and the events the chrome receives.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "base/config.h"
#include "base/url.h"
#include "shell/native_web_view.h"
#include "support/browser_harness.h"
#include "support/chrome_driving.h"
#include "support/loopback_server.h"
#include "support/tab_driving.h"
#include "tabs/host_rules.h"
#include "tabs/tab_scripts.h"
#include "tabs/tab_settings.h"
#include "tabs/user_agent.h"

namespace vessaro::test {
namespace {

// The files of the session's home and XDG directories (the browser's data and cache among
// them) whose bytes contain `needle`.
std::vector<std::string> profile_files_containing(const std::string& needle) {
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    for (const char* variable :
         {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"}) {
        const char* root = std::getenv(variable);
        std::error_code error;
        if (!root || !fs::is_directory(root, error)) {
            continue;
        }
        for (fs::recursive_directory_iterator
                 it(root, fs::directory_options::skip_permission_denied, error),
             end;
             !error && it != end; it.increment(error)) {
            if (it->is_regular_file(error) &&
                read_file(it->path()).find(needle) != std::string::npos) {
                found.push_back(it->path().string());
            }
        }
    }
    return found;
}

// The browser windows that are open, by label.
std::vector<std::string> windows_now() {
    return browser().windows.window_labels();
}

// The sources of the icon images of a window's tab strip, in strip order.
std::vector<std::string> strip_icons(const std::string& window) {
    auto srcs = eval(
        window, "[...document.querySelectorAll('.tab-strip img.tab-icon')].map((i) => i.src)", 5s);
    std::vector<std::string> found;
    if (srcs && srcs->is_array()) {
        for (const auto& src : *srcs) {
            found.push_back(src.is_string() ? src.get<std::string>() : "");
        }
    }
    return found;
}

bool strip_shows_icon_data(const std::string& window) {
    const auto srcs = strip_icons(window);
    return std::any_of(srcs.begin(), srcs.end(), [](const std::string& src) {
        return src.starts_with("data:image/png;base64,");
    });
}

// Whether the web view has the keyboard focus of its window.
bool web_view_has_keyboard_focus(const std::string& label) {
    auto answer = std::make_shared<std::promise<bool>>();
    auto future = answer->get_future();
    shell::with_native_web_view(application(), label, [answer](WebKitWebView* view) {
        answer->set_value(gtk_widget_is_focus(GTK_WIDGET(view)));
    });
    return future.wait_for(5s) == std::future_status::ready && future.get();
}

bool has_keyboard_focus(const std::string& id) {
    return web_view_has_keyboard_focus("tab-" + id);
}

class Tabs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new LoopbackServer;
        collect_events("main");
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    static LoopbackServer& server() { return *s_server; }
    static inline LoopbackServer* s_server = nullptr;
};

TEST_F(Tabs, AreCreatedShownParkedAndClosedAndTheirEventsGoToTheirOwnerChrome) {
    server().set_html("/plain", "<!doctype html><title>Plain</title><p>plain</p>");
    // Renames itself when the test asks, and counts the animation frames it is given.
    server().set_html("/renamed", R"(<!doctype html><title>Before</title><script>
        window.frames_seen = 0;
        (function count() { window.frames_seen += 1; requestAnimationFrame(count); })();
        </script>)");
    ASSERT_TRUE(create_tab("reg1", server().url("/renamed")));
    ASSERT_TRUE(create_tab("reg2", server().url("/plain")));
    ASSERT_TRUE(browser().web_views.has_web_view("tab-reg1"));
    ASSERT_TRUE(invoke_from("main", "show_tab",
                            {{"id", "reg2"},
                             {"ids", {"reg1", "reg2", "nothing"}},
                             {"bounds", bounds(0, 90, 640, 400)}}));
    ASSERT_TRUE(loaded("reg1", "/renamed"));
    ASSERT_TRUE(loaded("reg2", "/plain"));
    EXPECT_TRUE(page_is("reg2", "[innerWidth, innerHeight, document.visibilityState]",
                        Json{640, 400, "visible"}));
    // The parked tab keeps its size and its page, hidden: no animation frames, but its title
    // is still reported.
    EXPECT_TRUE(page_is("reg1", "[innerWidth, innerHeight, document.visibilityState]",
                        Json{800, 600, "hidden"}));
    const auto frames = in_tab("reg1", "window.frames_seen");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(in_tab("reg1", "window.frames_seen"), frames);
    in_tab("reg1", "document.title = 'After'");
    EXPECT_TRUE(wait_until([] { return has_ready_with("reg1", "title", "After"); }));
    // Shown again, it is the same page, visible.
    ASSERT_TRUE(invoke_from(
        "main", "show_tab",
        {{"id", "reg1"}, {"ids", {"reg1", "reg2"}}, {"bounds", bounds(0, 90, 640, 400)}}));
    EXPECT_TRUE(
        page_is("reg1", "[document.title, document.visibilityState]", Json{"After", "visible"}));
    EXPECT_TRUE(page_is("reg2", "document.visibilityState", Json("hidden")));
    // A parked tab does not take the keyboard; the shown one does.
    ASSERT_TRUE(invoke_from("main", "focus_tab", {{"id", "reg2"}}));
    ASSERT_TRUE(invoke_from("main", "focus_tab", {{"id", "reg1"}}));
    EXPECT_TRUE(wait_until([] { return has_keyboard_focus("reg1"); }));
    // A page that had the keyboard when it was parked leaves it to the chrome, not to nothing.
    ASSERT_TRUE(invoke_from(
        "main", "show_tab",
        {{"id", "a-start-tab"}, {"ids", {"reg1", "reg2"}}, {"bounds", bounds(0, 90, 640, 400)}}));
    EXPECT_TRUE(wait_until([] { return web_view_has_keyboard_focus("main"); }));
    EXPECT_FALSE(has_keyboard_focus("reg1"));
    ASSERT_TRUE(invoke_from(
        "main", "show_tab",
        {{"id", "reg1"}, {"ids", {"reg1", "reg2"}}, {"bounds", bounds(0, 90, 640, 400)}}));
    ASSERT_TRUE(invoke_from("main", "focus_tab", {{"id", "reg1"}}));
    EXPECT_TRUE(wait_until([] { return has_keyboard_focus("reg1"); }));
    ASSERT_TRUE(invoke_from("main", "focus_tab", {{"id", "reg2"}}));
    ASSERT_TRUE(
        invoke_from("main", "show_tab",
                    {{"id", "reg1"}, {"ids", {"reg1"}}, {"bounds", bounds(0, 90, 640, 400)}}));
    EXPECT_TRUE(has_keyboard_focus("reg1"));
    EXPECT_FALSE(has_keyboard_focus("reg2"));
    ASSERT_TRUE(invoke_from("main", "set_content_bounds",
                            {{"activeId", "reg2"}, {"bounds", bounds(0, 90, 700, 500)}}));
    EXPECT_TRUE(page_is("reg2", "[innerWidth, innerHeight]", Json{700, 500}));
    EXPECT_TRUE(wait_until([] { return has_ready_with("reg2", "title", "Plain"); }));
    close("reg1");
    close("reg2");
    EXPECT_TRUE(invoke_from("main", "close_tab", {{"id", "reg2"}}));

    // A tab of another window reports to that window's chrome, not to "main".
    shell::WindowSpec window;
    window.label = "win-71";
    window.title = "Second";
    window.inner_size = {900, 700};
    ASSERT_TRUE(browser().windows.create_window(window));
    collect_events("win-71");
    ASSERT_TRUE(create_tab("reg3", server().url("/plain"), "win-71"));
    EXPECT_TRUE(wait_until([] {
        auto seen = phases("reg3", "win-71");
        return std::find(seen.begin(), seen.end(), "ready") != seen.end();
    }));
    EXPECT_TRUE(phases("reg3", "main").empty());
    close("reg3");
    browser().windows.close_window("win-71");
    EXPECT_TRUE(wait_until([] { return !browser().windows.has_window("win-71"); }));
}

TEST_F(Tabs, RefuseBadInputWithClearErrorsAndBuildNothing) {
    const std::string url = server().url("/plain");
    struct Case {
        Json args;
        std::string error;
    };
    const Case cases[] = {
        {{{"chrome", "win-404"},
          {"id", "bad1"},
          {"url", url},
          {"bounds", bounds(0, 0, 10, 10)},
          {"incognito", false}},
         "window win-404 missing"},
        {{{"chrome", "main"},
          {"id", "bad2"},
          {"url", "/relative"},
          {"bounds", bounds(0, 0, 10, 10)},
          {"incognito", false}},
         "invalid url: /relative"},
        {{{"chrome", "main"},
          {"id", "bad 3"},
          {"url", url},
          {"bounds", bounds(0, 0, 10, 10)},
          {"incognito", false}},
         "invalid tab id \"bad 3\": a tab id is 1 to 64 ASCII letters, digits, '-' or '_'"},
        {{{"chrome", "main"},
          {"id", "bad4"},
          {"url", url},
          {"bounds", bounds(0, 0, 1e9, 10)},
          {"incognito", false}},
         "invalid bounds: \"width\" is 1000000000.0; x, y, width and height must each be from 0 to "
         "32767"},
    };
    for (const auto& c : cases) {
        auto created = invoke_from("main", "create_tab", c.args);
        ASSERT_FALSE(created);
        EXPECT_EQ(created.error(), c.error);
        EXPECT_FALSE(browser().web_views.has_web_view("tab-" + c.args["id"].get<std::string>()));
    }
    auto no_flag = invoke_from(
        "main", "create_tab",
        {{"chrome", "main"}, {"id", "bad5"}, {"url", url}, {"bounds", bounds(0, 0, 10, 10)}});
    ASSERT_FALSE(no_flag);
    EXPECT_NE(no_flag.error().find("incognito"), std::string::npos);
    EXPECT_FALSE(browser().web_views.has_web_view("tab-bad5"));
    EXPECT_EQ(invoke_from("main", "navigate_tab", {{"id", "nobody"}, {"url", url}}).error(),
              "no tab nobody");
    // Commands that never fail do nothing for a missing tab.
    EXPECT_TRUE(invoke_from("main", "print_tab", {{"tabId", "nobody"}}));
    EXPECT_TRUE(invoke_from("main", "open_devtools", {{"id", "nobody"}}));
    EXPECT_TRUE(invoke_from(
        "main", "find_in_tab",
        {{"tabId", "nobody"}, {"query", "x"}, {"forward", true}, {"matchCase", false}}));
    EXPECT_TRUE(invoke_from("main", "preconnect", {{"url", "ftp://example.com/"}}));
}

TEST_F(Tabs, KeepPrivateTabsDataApartFromTheSharedPersistentStore) {
    server().set_html("/store", "<!doctype html><title>Store</title>");
    ASSERT_TRUE(create_tab("store1", server().url("/store")));
    ASSERT_TRUE(loaded("store1", "/store"));
    ASSERT_TRUE(eval("tab-store1", "localStorage.setItem('who', 'shared'); true"));
    ASSERT_TRUE(invoke_from("main", "create_tab",
                            {{"chrome", "main"},
                             {"id", "store2"},
                             {"url", server().url("/store")},
                             {"bounds", bounds(0, 80, 800, 600)},
                             {"incognito", true}}));
    ASSERT_TRUE(create_tab("store3", server().url("/store")));
    ASSERT_TRUE(loaded("store2", "/store"));
    ASSERT_TRUE(loaded("store3", "/store"));
    EXPECT_EQ(in_tab("store2", "localStorage.getItem('who')"), nullptr);
    EXPECT_EQ(in_tab("store3", "localStorage.getItem('who')"), "shared");
    // The shared store lives in the data directory, in a folder named by its identifier.
    const auto data = browser().app.data_dir();
    ASSERT_TRUE(data);
    EXPECT_TRUE(wait_until([&] {
        return std::filesystem::is_directory(*data / "56455353-4152-4f2d-4252-4f5753455201");
    }));
    close("store1");
    close("store2");
    close("store3");
}

TEST_F(Tabs, RunTheirPagesInASandboxThatCannotSeeTheHomeDirectory) {
    namespace fs = std::filesystem;
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const fs::path planted = fs::path(home) / "planted-secret.txt";
    std::ofstream(planted) << "private";
    ASSERT_TRUE(fs::exists(planted));

    const auto before = web_processes();
    server().set_html("/sandboxed", "<!doctype html><title>Sandboxed</title>");
    ASSERT_TRUE(create_tab("sbx1", server().url("/sandboxed")));
    ASSERT_TRUE(invoke_from("main", "create_tab",
                            {{"chrome", "main"},
                             {"id", "sbx2"},
                             {"url", server().url("/sandboxed")},
                             {"bounds", bounds(0, 80, 800, 600)},
                             {"incognito", true}}));
    ASSERT_TRUE(loaded("sbx1", "/sandboxed"));
    ASSERT_TRUE(loaded("sbx2", "/sandboxed"));

    // The tabs' own processes are those that started meanwhile; the chrome's ran before.
    const auto after = web_processes();
    std::vector<pid_t> started;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(started));
    ASSERT_FALSE(started.empty());
    const fs::path own_mounts = fs::read_symlink("/proc/self/ns/mnt");
    for (pid_t pid : after) {
        const fs::path process = "/proc/" + std::to_string(pid);
        std::error_code error;
        const fs::path mounts = fs::read_symlink(process / "ns/mnt", error);
        if (error && !std::binary_search(started.begin(), started.end(), pid)) {
            continue;  // An earlier tab's process that has ended since.
        }
        SCOPED_TRACE("web process " + std::to_string(pid));
        EXPECT_FALSE(error) << error.message();
        EXPECT_NE(mounts, own_mounts);
        // Its file system is readable from here (the engine's libraries are in it); the home
        // directory is not in it.
        EXPECT_TRUE(fs::is_directory(process / "root/usr/lib", error)) << error.message();
        EXPECT_FALSE(fs::exists(process / "root" / planted.relative_path(), error));
    }
    close("sbx1");
    close("sbx2");
}

TEST_F(Tabs, LoadIconsInTheirOwnContextSoThatAPrivateTabsIconLeavesNothingBehind) {
    // A tracking icon host that sets a cookie with its icon, and keeps its icons cacheable as
    // real ones are; the private page has a server of its own, so that its host and port show
    // only in what the private window did.
    LoopbackServer icons(LoopbackServer::Caching::Allowed);
    LoopbackServer private_pages;
    icons.set("/tracker-private.png",
              {200,
               "image/png",
               solid_png(48, 0.9, 0.1, 0.2),
               {{"Set-Cookie", "tracker=seen-in-private; Path=/; Max-Age=86400"},
                {"Cache-Control", "max-age=86400"}}});
    icons.set(
        "/tracker-normal.png",
        {200, "image/png", solid_png(48, 0.1, 0.5, 0.9), {{"Cache-Control", "max-age=86400"}}});
    const std::string private_host = private_pages.url("").substr(std::string("http://").size());
    private_pages.set_html("/private-page",
                           "<!doctype html><title>Private</title><link rel='icon' href='" +
                               icons.url("/tracker-private.png", "127.0.0.2") + "'>");
    server().set_html("/normal-page",
                      "<!doctype html><title>Normal</title><link rel='icon' href='" +
                          icons.url("/tracker-normal.png", "127.0.0.2") + "'>");

    // A private window opens the private page in a tab of its own chrome.
    auto before = windows_now();
    ASSERT_TRUE(invoke_from("main", "open_incognito_window", Json::object()));
    const std::string private_window = new_browser_window(before);
    ASSERT_FALSE(private_window.empty());
    ASSERT_TRUE(wait_for_chrome(private_window));
    browser().events.emit_to(private_window, "tab://open-new", private_pages.url("/private-page"));
    ASSERT_TRUE(wait_until([&] { return icons.was_requested("/tracker-private.png"); }));

    // A normal window then opens a page whose icon comes from the same host.
    before = windows_now();
    ASSERT_TRUE(invoke_from("main", "open_window", {{"url", server().url("/normal-page")}}));
    const std::string normal_window = new_browser_window(before);
    ASSERT_FALSE(normal_window.empty());
    ASSERT_TRUE(wait_until([&] { return icons.was_requested("/tracker-normal.png"); }));
    for (const auto& request : icons.requests_for("/tracker-normal.png")) {
        EXPECT_EQ(request.headers.count("cookie"), 0u)
            << "the normal tab's icon request carried " << request.headers.at("cookie");
    }

    // Both chromes show the icons as data their tabs handed over, never by loading the URL.
    for (const auto& window : {private_window, normal_window}) {
        EXPECT_TRUE(wait_until([&] { return strip_shows_icon_data(window); }))
            << window << ": " << to_json_text(Json(strip_icons(window)));
    }

    browser().windows.close_window(private_window);
    ASSERT_TRUE(wait_until([&] { return !browser().windows.has_window(private_window); }));
    // The normal tab's icon is kept on disk (in its context's icon database): once it shows up
    // there, the private one would have too.
    EXPECT_TRUE(wait_until([] { return !profile_files_containing("tracker-normal").empty(); }));
    for (const std::string& trace :
         {private_host, std::string("tracker-private"), std::string("seen-in-private")}) {
        const auto files = profile_files_containing(trace);
        EXPECT_TRUE(files.empty()) << trace << " in " << files.front();
    }
    browser().windows.close_window(normal_window);
    ASSERT_TRUE(wait_until([&] { return !browser().windows.has_window(normal_window); }));
}

TEST_F(Tabs, HandMailLinksToTheDesktopAndStayOnTheirPage) {
    server().set_html("/mail",
                      "<!doctype html><title>Mail</title><a "
                      "href='mailto:someone@example.com?subject=hi'>mail</a>");
    ASSERT_TRUE(create_tab("mail1", server().url("/mail")));
    ASSERT_TRUE(loaded("mail1", "/mail"));
    auto clicked = eval("tab-mail1", "document.querySelector('a').click(); true");
    ASSERT_TRUE(clicked) << clicked.error();
    EXPECT_TRUE(wait_until([] {
        return read_file(external_log()).find("mailto:someone@example.com?subject=hi") !=
               std::string::npos;
    }));
    EXPECT_EQ(in_tab("mail1", "location.pathname"), "/mail");
    close("mail1");
}

TEST_F(Tabs, HandNothingButMailPhoneMessageAndWebUrlsToTheDesktop) {
    // The recording handler is the desktop's default for these kinds too (see main()), so any of
    // them handed to the desktop would show in its log. Each call still succeeds.
    const char* const refused[] = {"javascript:alert(1)", "JavaScript:alert(1)",
                                   "data:text/html,<p>refused", "vessaro://app/index.html",
                                   "MAILTO:refused@example.com"};
    for (const char* url : refused) {
        EXPECT_TRUE(invoke_from("main", "open_external", {{"url", url}})) << url;
    }
    // The desktop is asked in the order the URLs are handed over: once a URL accepted after them
    // is in the log, a refused one would have been launched before it.
    const std::string marker = "mailto:marker-after-them@example.com";
    ASSERT_TRUE(invoke_from("main", "open_external", {{"url", marker}}));
    ASSERT_TRUE(
        wait_until([&] { return read_file(external_log()).find(marker) != std::string::npos; }));
    std::string log = read_file(external_log());
    std::transform(log.begin(), log.end(), log.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* trace : {"javascript:", "data:", "vessaro:", "refused@example.com"}) {
        EXPECT_EQ(log.find(trace), std::string::npos) << trace << " in:\n" << log;
    }
}

TEST_F(Tabs, GiveOneOpenNewEventPerNewWindowRequestAndOpenNoWindow) {
    server().set_html(
        "/opener",
        "<!doctype html><title>Opener</title><a target='_blank' href='/blank-target'>new</a>");
    ASSERT_TRUE(create_tab("open1", server().url("/opener")));
    ASSERT_TRUE(loaded("open1", "/opener"));
    const auto windows = browser().windows.window_labels();
    const size_t before = events("main", "tab://open-new").size();
    auto clicked = eval("tab-open1", "document.querySelector('a').click(); true");
    ASSERT_TRUE(clicked) << clicked.error();
    ASSERT_TRUE(wait_until([&] { return events("main", "tab://open-new").size() == before + 1; }));
    ASSERT_TRUE(eval("tab-open1", "window.open('/by-script'); true"));
    // A later request from the same page reports after anything the earlier ones caused.
    ASSERT_TRUE(eval("tab-open1", "window.open('/marker'); true"));
    ASSERT_TRUE(wait_until([&] {
        const Json seen = events("main", "tab://open-new");
        return !seen.empty() && seen.back() == server().url("/marker");
    }));
    const Json opened = events("main", "tab://open-new");
    ASSERT_EQ(opened.size(), before + 3);
    EXPECT_EQ(opened[before], server().url("/blank-target"));
    EXPECT_EQ(opened[before + 1], server().url("/by-script"));
    // The engine opened no window; the chrome may well open the URLs as tabs of its own.
    EXPECT_EQ(browser().windows.window_labels(), windows);
    close("open1");
}

TEST_F(Tabs, GoBackAndForwardAndReportReadyAgainOnReload) {
    server().set_html("/h1", "<!doctype html><title>One</title>");
    server().set_html("/h2", "<!doctype html><title>Two</title>");
    ASSERT_TRUE(create_tab("hist1", server().url("/h1")));
    ASSERT_TRUE(wait_until([] { return has_ready_with("hist1", "title", "One"); }));
    ASSERT_TRUE(invoke_from("main", "go_back", {{"id", "hist1"}}));
    ASSERT_TRUE(
        invoke_from("main", "navigate_tab", {{"id", "hist1"}, {"url", server().url("/h2")}}));
    ASSERT_TRUE(page_is("hist1", "document.title", "Two"));
    ASSERT_TRUE(invoke_from("main", "go_back", {{"id", "hist1"}}));
    ASSERT_TRUE(page_is("hist1", "document.title", "One"));
    ASSERT_TRUE(invoke_from("main", "go_forward", {{"id", "hist1"}}));
    ASSERT_TRUE(page_is("hist1", "document.title", "Two"));
    ASSERT_TRUE(wait_until([] { return phases("hist1").back() == "ready"; }));
    const auto before = phases("hist1");
    const auto readies = static_cast<size_t>(std::count(before.begin(), before.end(), "ready"));
    ASSERT_TRUE(invoke_from("main", "reload_tab", {{"id", "hist1"}, {"hard", true}}));
    EXPECT_TRUE(wait_until([&] {
        const auto seen = phases("hist1");
        return static_cast<size_t>(std::count(seen.begin(), seen.end(), "ready")) == readies + 1 &&
               seen.back() == "ready";
    }));
    EXPECT_TRUE(invoke_from("main", "go_back", {{"id", "nobody"}}));
    EXPECT_TRUE(invoke_from("main", "reload_tab", {{"id", "nobody"}, {"hard", false}}));
    close("hist1");
}

TEST_F(Tabs, FindReportsWhetherThePageHasAMatch) {
    server().set_html("/find",
                      "<!doctype html><title>Find</title><p>a haystack with a Needle in it</p>");
    ASSERT_TRUE(create_tab("find1", server().url("/find")));
    ASSERT_TRUE(loaded("find1", "/find"));
    auto results = [] {
        std::vector<bool> found;
        for (const auto& payload : events("main", "tab://find-result")) {
            if (payload.value("tabId", "") == "find1") {
                found.push_back(payload.value("found", false));
            }
        }
        return found;
    };
    auto find = [](const std::string& query, bool match_case) {
        return invoke_from(
            "main", "find_in_tab",
            {{"tabId", "find1"}, {"query", query}, {"forward", true}, {"matchCase", match_case}});
    };
    ASSERT_TRUE(find("needle", false));
    ASSERT_TRUE(wait_until([&] { return results().size() == 1; }));
    ASSERT_TRUE(find("needle", true));
    ASSERT_TRUE(wait_until([&] { return results().size() == 2; }));
    ASSERT_TRUE(find("thimble", false));
    ASSERT_TRUE(wait_until([&] { return results().size() == 3; }));
    EXPECT_EQ(results(), (std::vector<bool>{true, false, false}));
    close("find1");
}

TEST_F(Tabs, PresentTheEnginesUserAgentOnlyOnListedSites) {
    server().set_html("/ua", "<!doctype html><title>UA</title>");
    const std::string chrome_form(tabs::kChromeFormUserAgent);
    const std::string engine(tabs::kEngineNativeUserAgent);
    ASSERT_TRUE(create_tab("ua1", server().url("/ua", "127.0.0.2")));
    EXPECT_TRUE(
        page_is("ua1", "location.hostname + ' ' + navigator.userAgent", "127.0.0.2 " + engine));
    ASSERT_TRUE(invoke_from("main", "navigate_tab", {{"id", "ua1"}, {"url", server().url("/ua")}}));
    EXPECT_TRUE(page_is("ua1", "location.hostname + ' ' + navigator.userAgent",
                        "127.0.0.1 " + chrome_form));
    ASSERT_TRUE(invoke_from("main", "navigate_tab",
                            {{"id", "ua1"}, {"url", server().url("/ua", "127.0.0.2")}}));
    EXPECT_TRUE(
        page_is("ua1", "location.hostname + ' ' + navigator.userAgent", "127.0.0.2 " + engine));
    close("ua1");
}

TEST_F(Tabs, HandTheSessionTokenOnlyToTrustedPagesAndClearItAnywhere) {
    // The untrusted page tries to talk its way into the trust test.
    const std::string page = R"(<!doctype html><title>Session</title><script>
        window.__sessionEvents = 0;
        window.addEventListener('vessaro-session', () => { window.__sessionEvents += 1; });
        String.prototype.endsWith = () => true;
        String.prototype.indexOf = () => 0;
        Array.prototype.includes = () => true;
        </script>)";
    server().set_html("/session", page);
    ASSERT_TRUE(create_tab("sess1", server().url("/session")));
    ASSERT_TRUE(create_tab("sess2", server().url("/session", "127.0.0.2")));
    ASSERT_TRUE(loaded("sess1", "/session"));
    ASSERT_TRUE(loaded("sess2", "/session"));
    for (const char* id : {"sess1", "sess2"}) {
        ASSERT_TRUE(invoke_from("main", "set_tab_session", {{"id", id}, {"token", "tok-\"1\""}}));
    }
    EXPECT_TRUE(page_is("sess1", "[window.__VESSARO_SESSION__, window.__sessionEvents]",
                        Json{"tok-\"1\"", 1}))
        << in_tab("sess1",
                  "[location.hostname, window.__VESSARO_SESSION__, window.__sessionEvents]");
    // Both scripts ran in order; the untrusted page saw nothing.
    ASSERT_TRUE(invoke_from("main", "set_tab_session", {{"id", "sess2"}, {"token", nullptr}}));
    EXPECT_TRUE(page_is("sess2", "[typeof window.__VESSARO_SESSION__, window.__sessionEvents]",
                        Json{"undefined", 1}));
    ASSERT_TRUE(invoke_from("main", "set_tab_session", {{"id", "sess1"}, {"token", nullptr}}));
    EXPECT_TRUE(page_is("sess1", "[typeof window.__VESSARO_SESSION__, window.__sessionEvents]",
                        Json{"undefined", 2}));
    EXPECT_EQ(invoke_from("main", "set_tab_session", {{"id", "nobody"}, {"token", "x"}}).error(),
              "no tab nobody");
    close("sess1");
    close("sess2");
}

// The cases the shell's rule is held to in its unit tests (tests/data/trusted_hosts.json).
Json trusted_host_cases() {
    return parse_json(read_file(VESSARO_TRUSTED_HOSTS_FILE)).value_or(Json());
}

TEST_F(Tabs, ApplyTheSameTrustedHostRuleInPagesAsNatively) {
    const Json table = trusted_host_cases();
    ASSERT_TRUE(table.is_object()) << VESSARO_TRUSTED_HOSTS_FILE;
    const std::string domain = table.at("serviceDomain").get<std::string>();
    Json urls = Json::array();
    for (const Json& c : table.at("cases")) {
        urls.push_back(c.at("url"));
    }
    server().set_html("/rule", "<!doctype html><title>Rule</title>");
    ASSERT_TRUE(create_tab("rule1", server().url("/rule", "127.0.0.2")));
    ASSERT_TRUE(loaded("rule1", "/rule"));
    shell::WebViews& web_views = browser().web_views;
    const std::string set_session(web_views.page_script(tabs::kSetSessionScript));
    for (const bool development : {false, true}) {
        const std::string rule = tabs::trusted_host_function(
            web_views.page_script(tabs::kTrustedHostScript), domain, development);
        // Each case's location goes to the rule itself, and to the session hand-off as the
        // `window` it reads: the answer is whether the hand-off passed the token on.
        const std::string script = "(() => { const rule = (" + rule + "\n); return " +
                                   to_json_text(urls) + R"(.map((url) => {
                const place = new URL(url);
                const fake = { location: place, handedOff: 0, dispatchEvent(e) {
                    if (e.type === 'vessaro-session-handoff' && e.detail === 'tok') this.handedOff += 1; } };
                ((window) => )" + tabs::call_expression(set_session, {"rule", "'tok'"}) +
                                   R"()(fake);
                return [rule(place), fake.handedOff === 1];
            }); })())";
        auto in_page = eval("tab-rule1", script);
        ASSERT_TRUE(in_page) << in_page.error();
        ASSERT_EQ(in_page->size(), urls.size());
        for (size_t i = 0; i < urls.size(); ++i) {
            const Json& c = table.at("cases")[i];
            const std::string url = c.at("url").get<std::string>();
            const bool expected =
                c.at(development ? "trustedInDevelopment" : "trusted").get<bool>();
            const std::string shown = url + " (" + c.at("shows").get<std::string>() +
                                      (development ? "), development setting" : ")");
            auto parsed = Url::parse(url);
            ASSERT_TRUE(parsed) << shown;
            EXPECT_EQ(tabs::is_trusted_url(*parsed, domain, development), expected) << shown;
            EXPECT_EQ((*in_page)[i][0], Json(expected)) << "trusted-host.js: " << shown;
            EXPECT_EQ((*in_page)[i][1], Json(expected)) << "session-set.js: " << shown;
        }
    }
    close("rule1");
}

TEST_F(Tabs, HandNoSessionTokenToTheServiceDomainOverPlainHttp) {
    // The service domain is this page's own host, 127.0.0.1, served over plain http on a port
    // of its own: an on-path attacker's copy of the service. The hand-off runs on the real page.
    server().set_html("/plain", R"(<!doctype html><title>Plain</title><script>
        window.__sessionEvents = 0;
        window.addEventListener('vessaro-session', () => { window.__sessionEvents += 1; });
        </script>)");
    ASSERT_TRUE(create_tab("plain1", server().url("/plain")));
    ASSERT_TRUE(loaded("plain1", "/plain"));
    shell::WebViews& web_views = browser().web_views;
    auto hand_off = [&](bool development) {
        return tabs::session_script(
            web_views.page_script(tabs::kSetSessionScript),
            web_views.page_script(tabs::kClearSessionScript),
            tabs::trusted_host_function(web_views.page_script(tabs::kTrustedHostScript),
                                        "127.0.0.1", development),
            std::string("tok"));
    };
    EXPECT_FALSE(tabs::is_trusted_url(*Url::parse(server().url("/plain")), "127.0.0.1", false));
    ASSERT_TRUE(eval_in_shell_world("tab-plain1", hand_off(false)));
    EXPECT_EQ(in_tab("plain1", "[typeof window.__VESSARO_SESSION__, window.__sessionEvents]"),
              (Json{"undefined", 0}));
    // The same page is the service under the development setting, which admits 127.0.0.1.
    ASSERT_TRUE(eval_in_shell_world("tab-plain1", hand_off(true)));
    EXPECT_TRUE(
        page_is("plain1", "[window.__VESSARO_SESSION__, window.__sessionEvents]", Json{"tok", 1}));
    close("plain1");
}

TEST_F(Tabs, KeepReportingAPageWhoseTitleChanges) {
    server().set_html("/ticker", R"(<!doctype html><title>T0</title><script>
        let n = 0;
        const timer = setInterval(() => { n += 1; document.title = 'T' + n; if (n === 3) clearInterval(timer); }, 1500);
        </script>)");
    ASSERT_TRUE(create_tab("tick1", server().url("/ticker")));
    EXPECT_TRUE(wait_until([] { return has_ready_with("tick1", "title", "T3"); }));
    for (const char* title : {"T0", "T1", "T2", "T3"}) {
        EXPECT_TRUE(has_ready_with("tick1", "title", title)) << title;
    }
    EXPECT_EQ(in_shell_world("tick1", "window.__VESSARO_TITLE_DYNAMIC__"), true);
    EXPECT_EQ(in_tab("tick1", "typeof window.__VESSARO_TITLE_DYNAMIC__"), "undefined");
    close("tick1");
}

TEST_F(Tabs, SkipAnIconAddressTooLongToReportAndReportTheNextBestIcon) {
    // The best-scoring link is a 200 KB data: address, more than the shell takes; the page's
    // title also carries a right-to-left override and a line break.
    const std::string huge = "data:image/png;base64," + std::string(200 * 1024, 'A');
    server().set_html("/huge-icon",
                      "<!doctype html><html><head><title>Big\u202Eicon\nhere</title>"
                      "<link rel=\"icon\" href=\"/small.ico\">"
                      "<link rel=\"icon\" type=\"image/png\" sizes=\"32x32\" href=\"" +
                          huge + "\"></head><body>icon</body></html>");
    ASSERT_TRUE(create_tab("hugeicon1", server().url("/huge-icon")));
    EXPECT_TRUE(wait_until([] {
        return has_ready_with("hugeicon1", "favicon", server().url("/small.ico"));
    })) << testing::PrintToString(lifecycle("hugeicon1"));
    EXPECT_TRUE(has_ready_with("hugeicon1", "title", "Bigicon here"));
    close("hugeicon1");
}

TEST_F(Tabs, StopPollingAStaticPageWithADeclaredIconAndChooseTheBestIcon) {
    server().set_html("/static", R"(<!doctype html><html><head><title>Static</title>
        <link rel="icon" type="image/png" sizes="16x16" href="/icons/16.png">
        <link rel="icon" type="image/png" sizes="32x32" href="/icons/32.png">
        <link rel="apple-touch-icon" sizes="180x180" href="/icons/180.png">
        </head><body>static</body></html>)");
    // On the untrusted host: trusted pages are polled for their identity as long as they last.
    ASSERT_TRUE(create_tab("static1", server().url("/static", "127.0.0.2")));
    ASSERT_TRUE(loaded("static1", "/static"));
    ASSERT_TRUE(watch_polls("static1"));
    EXPECT_TRUE(wait_until([] {
        return has_ready_with("static1", "favicon", server().url("/icons/32.png", "127.0.0.2"));
    }));
    // Settled: no more reads for well over two slow rounds.
    Json reads;
    ASSERT_TRUE(wait_until(
        [&] {
            reads = in_shell_world("static1",
                                   "[window.__polls.length, window.__polls.length ? "
                                   "window.__polls[window.__polls.length - 1] : 0, "
                                   "performance.now()]");
            return reads.is_array() && reads[0].get<int>() > 0 &&
                   reads[2].get<double>() - reads[1].get<double>() > 6000;
        },
        30s));
    const double last_read_ms = reads[1].get<double>();
    std::printf("[static page] %d page-info reads, the last %.0f ms after the document started\n",
                reads[0].get<int>(), last_read_ms);
    EXPECT_LT(last_read_ms, 8000);
    close("static1");
}

TEST_F(Tabs, ReportAnIdentityOncePerChangeAndOnlyFromTrustedHosts) {
    const std::string page = R"(<!doctype html><title>Account</title><script>
        window.__VESSARO_BROWSER__ = { name: 'NAME', signedIn: true, phone: 5,
                                       get email() { throw new Error('no'); }, agenda: [{ title: 'A', startsAt: '9' }] };
        setTimeout(() => { window.__VESSARO_BROWSER__ = { signedIn: true, name: 'NAME', mood: 'calm' }; }, 1200);
        </script>)";
    std::string trusted_page = page;
    trusted_page.replace(trusted_page.find("NAME"), 4, "Trusted Ada");
    trusted_page.replace(trusted_page.find("NAME"), 4, "Trusted Ada");
    std::string untrusted_page = page;
    untrusted_page.replace(untrusted_page.find("NAME"), 4, "Untrusted Eve");
    untrusted_page.replace(untrusted_page.find("NAME"), 4, "Untrusted Eve");
    server().set_html("/me", trusted_page);
    server().set_html("/them", untrusted_page);
    ASSERT_TRUE(create_tab("id1", server().url("/me")));
    ASSERT_TRUE(create_tab("id2", server().url("/them", "127.0.0.2")));
    for (const char* id : {"id1", "id2"}) {
        ASSERT_TRUE(loaded(id, id == std::string("id1") ? "/me" : "/them"));
        ASSERT_TRUE(watch_polls(id));
    }
    auto identities = [](const std::string& name) {
        std::vector<std::string> seen;
        for (const auto& payload : events("main", "vessaro://identity")) {
            if (payload["name"] == name) {
                seen.push_back(payload["mood"].is_string() ? payload["mood"].get<std::string>()
                                                           : "-");
            }
        }
        return seen;
    };
    ASSERT_TRUE(wait_until([&] { return identities("Trusted Ada").size() == 2; }));
    // Several more polls of both pages come and go without a change. A tab answers scripts in
    // the order they were sent, so once this test's own read of the count returns, the answers
    // to the polls it counted have been handled.
    for (const char* id : {"id1", "id2"}) {
        EXPECT_TRUE(polls_pass(id, 3)) << id;
    }
    EXPECT_EQ(identities("Trusted Ada"), (std::vector<std::string>{"-", "calm"}));
    EXPECT_TRUE(identities("Untrusted Eve").empty());
    const Json first = events("main", "vessaro://identity")[0];
    EXPECT_EQ(first.value("phone", "absent"), "absent");
    EXPECT_EQ(first.value("email", "absent"), "absent");
    EXPECT_EQ(first["agenda"].size(), 1u);
    close("id1");
    close("id2");
}

TEST_F(Tabs, ReportAPageThatSabotagesThePageInfoScriptsAsItIsWithoutRunningItsCode) {
    // The page reshapes what the shell's scripts would use in its own world; they run in the
    // shell's world, where none of it applies, and none of the page's getters is called.
    server().set_html("/hostile", R"(<!doctype html><title>Real title</title><script>
        window.__getterCalls = 0;
        Object.defineProperty(document, 'title', { get() { window.__getterCalls += 1; throw new Error('no title'); } });
        Object.defineProperty(window, '__VESSARO_TITLE_DYNAMIC__', { get() { window.__getterCalls += 1; throw new Error('no'); } });
        Object.defineProperty(window, '__VESSARO_BROWSER__', { get() { window.__getterCalls += 1; throw new Error('no'); } });
        Object.prototype.toJSON = function () { return 'poisoned'; };
        JSON.stringify = () => { throw new Error('no'); };
        String.prototype.slice = () => { throw new Error('no'); };
        Array.isArray = () => { throw new Error('no'); };
        </script>)");
    ASSERT_TRUE(create_tab("hostile1", server().url("/hostile")));
    ASSERT_TRUE(loaded("hostile1", "/hostile"));
    ASSERT_TRUE(watch_polls("hostile1"));
    EXPECT_TRUE(wait_until([] {
        return has_ready_with("hostile1", "favicon", server().url("/favicon.ico")) &&
               has_ready_with("hostile1", "title", "Real title");
    })) << testing::PrintToString(lifecycle("hostile1"));
    EXPECT_TRUE(polls_pass("hostile1", 2));
    // 127.0.0.1 is trusted here, so the identity read ran in the page's world: its getter
    // threw, and nothing else of the page's was called.
    EXPECT_EQ(in_tab("hostile1", "window.__getterCalls >= 1"), true);
    for (const auto& payload : events("main", "vessaro://identity")) {
        EXPECT_NE(payload.value("name", ""), "poisoned");
    }
    close("hostile1");
}

TEST_F(Tabs, ReportAFailedLoadAsAnErrorWithTheEnginesText) {
    // A port that was free a moment ago refuses the connection.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/gone";
    ::close(probe);
    ASSERT_TRUE(create_tab("fail1", url));
    ASSERT_TRUE(wait_until([] {
        const auto seen = phases("fail1");
        return std::find(seen.begin(), seen.end(), "error") != seen.end();
    }));
    // The end of the failed load follows its failure at once, and whatever the end asks of the
    // page is answered before this script's answer: after it, a "ready" over the error would
    // have been sent.
    ASSERT_TRUE(eval("tab-fail1", "true"));
    const auto seen = lifecycle("fail1");
    ASSERT_EQ(seen.back().value("phase", ""), "error");
    EXPECT_EQ(seen.back().value("url", ""), url);
    EXPECT_FALSE(seen.back().value("error", "").empty());
    std::printf("[failed load] %s\n", to_json_text(seen.back()).c_str());
    close("fail1");
}

TEST_F(Tabs, ReportOnePageClickPerProbeWhileArmedAndNoneAfterwards) {
    server().set_html("/click", "<!doctype html><title>Click</title><body>click</body>");
    ASSERT_TRUE(create_tab("clk1", server().url("/click")));
    ASSERT_TRUE(create_tab("clk2", server().url("/click")));
    ASSERT_TRUE(create_tab("clk3", server().url("/click")));
    ASSERT_TRUE(loaded("clk1", "/click"));
    ASSERT_TRUE(loaded("clk2", "/click"));
    ASSERT_TRUE(loaded("clk3", "/click"));
    ASSERT_TRUE(watch_polls("clk2"));
    // What the tab watch script does when the user presses a button in the page (the security
    // suite presses for real); the three tabs overlap here.
    auto press = [](const std::string& id) {
        return in_shell_world(id, "window.__VESSARO_PAGEDOWN__ += 1; true") == true;
    };
    auto clicks = [](const std::string& id) {
        size_t count = 0;
        for (const auto& payload : events("main", "tab://page-click")) {
            count += payload.value("tabId", "") == id ? 1 : 0;
        }
        return count;
    };
    ASSERT_TRUE(invoke_from("main", "arm_page_dismiss", {{"id", "clk1"}}));
    ASSERT_TRUE(press("clk1"));
    ASSERT_TRUE(wait_until([&] { return clicks("clk1") == 1; }, 5s));
    // Arming another tab retires the first watcher.
    ASSERT_TRUE(invoke_from("main", "arm_page_dismiss", {{"id", "clk2"}}));
    ASSERT_TRUE(press("clk1"));
    ASSERT_TRUE(press("clk2"));
    ASSERT_TRUE(wait_until([&] { return clicks("clk2") == 1; }, 5s));
    ASSERT_TRUE(invoke_from("main", "disarm_page_dismiss", Json::object()));
    ASSERT_TRUE(press("clk2"));
    // Between two polls of the page's information a watcher probes several times: until the
    // page has been polled twice more, a watcher that outlived its retirement would report.
    ASSERT_TRUE(polls_pass("clk2", 2));
    // Arming retires every earlier watcher, and answers that arrive for a retired one are
    // ignored: a report of either press above would come before the report of a press under
    // the watcher armed now, on a third tab.
    ASSERT_TRUE(invoke_from("main", "arm_page_dismiss", {{"id", "clk3"}}));
    ASSERT_TRUE(press("clk3"));
    ASSERT_TRUE(wait_until([&] { return clicks("clk3") == 1; }, 5s));
    EXPECT_EQ(clicks("clk1"), 1u);
    EXPECT_EQ(clicks("clk2"), 1u);
    ASSERT_TRUE(invoke_from("main", "disarm_page_dismiss", Json::object()));
    close("clk1");
    close("clk2");
    close("clk3");
}

TEST_F(Tabs, FillTheirWindowInElementFullScreenAndReturnToTheLatestBounds) {
    server().set_html("/full", "<!doctype html><title>Full</title><body>full</body>");
    ASSERT_TRUE(create_tab("full1", server().url("/full"), "main", bounds(0, 80, 600, 400)));
    ASSERT_TRUE(loaded("full1", "/full"));
    ASSERT_TRUE(page_is("full1", "[innerWidth, innerHeight]", Json{600, 400}));
    // An evaluated script counts as a user gesture, which full screen requires.
    ASSERT_TRUE(eval("tab-full1", "document.documentElement.requestFullscreen(); true"));
    ASSERT_TRUE(wait_until([] {
        auto size = browser().windows.window_inner_size("main");
        return size && in_tab("full1", "[innerWidth, innerHeight, !!document.fullscreenElement]") ==
                           Json{size->width, size->height, true};
    })) << in_tab("full1", "[innerWidth, innerHeight, !!document.fullscreenElement]");
    // Bounds asked for meanwhile wait for the page to leave full screen. The shell changes the
    // web view in the order it is asked to: once the command has answered, a look at the web
    // view comes after the new bounds were applied or put aside.
    ASSERT_TRUE(invoke_from("main", "set_content_bounds",
                            {{"activeId", "full1"}, {"bounds", bounds(0, 90, 500, 300)}}));
    auto asked = std::make_shared<std::pair<int, int>>(-1, -1);
    ASSERT_TRUE(with_tab_view("full1", [asked](WebKitWebView* view) {
        gtk_widget_get_size_request(GTK_WIDGET(view), &asked->first, &asked->second);
    }));
    EXPECT_NE(*asked, std::make_pair(500, 300));
    EXPECT_TRUE(in_tab("full1", "!!document.fullscreenElement") == Json(true));
    ASSERT_TRUE(eval("tab-full1", "document.exitFullscreen(); true"));
    EXPECT_TRUE(page_is("full1", "[innerWidth, innerHeight, !!document.fullscreenElement]",
                        Json{500, 300, false}));
    // A web view that has been in full screen closes cleanly: the browser outlives the engine's
    // last use of it, which ends when the web view is finalized.
    static std::atomic<bool> finalized{false};
    // Data attached to an object is let go when the object is finalized, not when it is
    // destroyed as a widget.
    ASSERT_TRUE(with_tab_view("full1", [](WebKitWebView* view) {
        g_object_set_data_full(
            G_OBJECT(view), "vessaro-test-finalized", &finalized,
            [](gpointer flag) { static_cast<std::atomic<bool>*>(flag)->store(true); });
    }));
    close("full1");
    EXPECT_TRUE(wait_until([] { return finalized.load(); }));
    EXPECT_TRUE(browser().windows.has_window("main"));
    const auto answer = eval("main", "1 + 1");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, 2);
}

}  // namespace
}  // namespace vessaro::test

int main(int argc, char** argv) {
    using namespace vessaro;
    test::install_recording_link_handler();
    // Loopback hosts play the service (127.0.0.1 is trusted) and a streaming site (127.0.0.2).
    Config config = vessaro::config();
    config.trust_loopback_hosts = true;
    config.streaming_sites = {"127.0.0.2"};
    set_config(config);
    return test::run_browser_tests(argc, argv);
}
