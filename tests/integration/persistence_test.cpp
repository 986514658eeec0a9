// The chrome's persistence and its toolbar tools in the running browser, tried as a new user
// would. Before the in-process browser starts, the real program runs twice as a child with
// the same directories: once it ends when its only tab is closed, and once it is killed with
// its process group after three pages were opened. The browser that then starts is the
// restart: it offers those three tabs back.
//
// The tests are one walk through the main window, in order.

#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "base/config.h"
#include "privacy/content_blocking.h"
#include "protocol/events.h"
#include "shell/main_thread.h"
#include "support/browser_harness.h"
#include "support/chrome_driving.h"
#include "support/desktop_input.h"
#include "support/loopback_server.h"
#include "support/tab_driving.h"

namespace vessaro::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// ---- What runs before the browser starts ----

LoopbackServer& server() {
    // The one server is built on the first call, which main makes, and it answers the child
    // programs as well as the browser in this process. Sharing it keeps the URLs equal across the
    // runs, so an address the killed child stored can later be compared with server().url().
    static LoopbackServer instance;
    return instance;
}

// Both arguments go into the markup unescaped, so body may carry elements such as the spans of
// /One or the script of /Three. The name becomes the title, which the tests use to recognise a
// tab.
std::string page(const std::string& name, const std::string& body = "") {
    return "<!doctype html><title>" + name + "</title><body>" + name + " " + body + "</body>";
}

// The children inherit this process's environment, so they resolve the same directory and their
// files can be read here. Without XDG_DATA_HOME the path would be relative to the working
// directory.
fs::path data_dir() {
    const char* data = std::getenv("XDG_DATA_HOME");
    return fs::path(data ? data : "") / "com.vessaro.browser";
}

// A file that can't be opened reads as empty text, which lets the pollers call this before the
// program has written anything. Binary mode keeps the bytes exact for the comparisons with what a
// test wrote.
std::string read_text(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The urls of the stored session's tabs, in order (empty when there is none).
std::vector<std::string> stored_session_urls() {
    auto session = parse_json(read_text(data_dir() / "vessaro-session.json"));
    std::vector<std::string> urls;
    // The object check comes first because looking up a name in a JSON value of another type, such
    // as an array, throws. On the mutable value a missing "tabs" reads as null and fails the array
    // check, so the result stays empty.
    if (session && session->is_object() && (*session)["tabs"].is_array()) {
        for (const Json& tab : (*session)["tabs"]) {
            if (tab.is_object() && tab["url"].is_string()) {
                urls.push_back(tab["url"].get<std::string>());
            }
        }
    }
    return urls;
}

// The journal holds one JSON object per line. A line that doesn't parse or has no text "kind" is
// skipped, so a half-written last line does no harm. The kinds come back in file order with
// repeats kept.
std::vector<std::string> journal_kinds() {
    std::vector<std::string> kinds;
    std::istringstream lines(read_text(data_dir() / "vessaro-diagnostics.jsonl"));
    for (std::string line; std::getline(lines, line);) {
        auto entry = parse_json(line);
        if (entry && entry->is_object() && (*entry)["kind"].is_string()) {
            kinds.push_back((*entry)["kind"].get<std::string>());
        }
    }
    return kinds;
}

// The condition is tried before the clock is looked at, so it runs at least once even with a zero
// timeout, and a success found just after the deadline still counts. The timeout doesn't interrupt
// a condition that itself blocks.
bool poll(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// The program as a child in a process group of its own, with this process's directories.
class Child {
public:
    // The argument vector only borrows the strings' characters, so urls must stay alive until the
    // spawn call returns. The list ends with a null pointer, as exec expects.
    explicit Child(const std::vector<std::string>& urls) {
        std::vector<char*> argv{const_cast<char*>(VESSARO_BINARY)};
        for (const auto& url : urls) {
            argv.push_back(const_cast<char*>(url.c_str()));
        }
        argv.push_back(nullptr);
        // G_SPAWN_DO_NOT_REAP_CHILD leaves the exit status to this class, whose waitpid calls
        // would otherwise find no child. The setup function runs in the child before the program
        // starts and makes it the leader of a new group, so a signal to -m_pid reaches its helper
        // processes but not this test.
        g_spawn_async(
            nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
            +[](gpointer) { setpgid(0, 0); }, nullptr, &m_pid, nullptr);
    }
    // Cleans up on the early returns of the two runs. A set m_status means the child was already
    // collected; its number may then belong to another process, so no signal is sent.
    ~Child() {
        if (m_pid > 0 && !m_status) {
            kill(-m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool started() const { return m_pid > 0; }
    // SIGKILL can't be caught, so the program gets no chance to record an orderly end. The
    // blocking waitpid collects the leader, and storing the status keeps the destructor from
    // signalling the group a second time.
    void kill_group() {
        kill(-m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_status = status;
    }
    // WNOHANG makes waitpid return 0 while the child runs, so each look is immediate. The status
    // can be collected just once; m_status remembers it, and later calls answer true without
    // waiting again. That allows repeated calls with short timeouts.
    bool ended(std::chrono::milliseconds timeout) {
        return poll(
            [&] {
                int status = 0;
                if (!m_status && waitpid(m_pid, &status, WNOHANG) == m_pid) {
                    m_status = status;
                }
                return m_status.has_value();
            },
            timeout);
    }

private:
    GPid m_pid = 0;
    std::optional<int> m_status;
};

// Runs the command to its end and returns its standard output. A command that didn't start and one
// that exited with an error both give nullopt, while an empty string means success with nothing
// printed.
std::optional<std::string> run_output(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const auto& arg : command) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    char* out = nullptr;
    int status = 0;
    if (!g_spawn_sync(nullptr, argv.data(), nullptr,
                      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL),
                      nullptr, nullptr, &out, nullptr, &status, nullptr)) {
        return std::nullopt;
    }
    // GLib hands over the output buffer, so it is copied and freed here before the exit status
    // decides whether the text is returned.
    std::string text = out ? out : "";
    g_free(out);
    return g_spawn_check_wait_status(status, nullptr) ? std::optional(text) : std::nullopt;
}

// What the runs before the browser saw, for the tests to report.
struct EarlierRuns {
    // An empty failure text means that the run went through. These runs happen in main before any
    // test, so they leave a reason here and return, and the first two tests assert that the text
    // is empty.
    std::string last_tab_failure;
    std::vector<std::string> session_after_last_tab;
    std::vector<std::string> kinds_after_last_tab;
    std::string hard_exit_failure;
    // The three pages in the order the session holds them, and the active one's index.
    std::vector<std::string> pages;
    // Stays -1 when the stored session names no active tab. The restore test checks for that
    // before it uses the value as an index into pages.
    int active = -1;
};

EarlierRuns& earlier() {
    static EarlierRuns runs;
    return runs;
}

// One page, its only tab closed with Control+W: the program ends, its session written.
void close_the_only_tab() {
    const std::string url = server().url("/only");
    Child child({url});
    if (!child.started()) {
        earlier().last_tab_failure = "the program did not start";
        return;
    }
    // Control+W must wait until the page is in the stored session; otherwise the later look at the
    // file couldn't tell a session lost on closing from one never written.
    if (!poll([&] { return stored_session_urls() == std::vector<std::string>{url}; }, 30s)) {
        earlier().last_tab_failure = "the session never held the page";
        return;
    }
    // The result of the poll is not needed: window itself shows afterwards whether a search
    // succeeded and printed an id.
    std::optional<std::string> window;
    poll(
        [&] {
            // The name is a regular expression. The anchors demand a window titled exactly Only,
            // so a longer title that merely contains the word doesn't match.
            window = run_output({"xdotool", "search", "--onlyvisible", "--name", "^Only$"});
            return window && !window->empty();
        },
        20s);
    if (!window || window->empty()) {
        earlier().last_tab_failure = "no window titled Only";
        return;
    }
    // The search prints one window id per line and the first is taken. Without a line break find
    // returns npos, and substr then keeps the whole text.
    const std::string id = window->substr(0, window->find('\n'));
    // A key before the chrome reacts is lost; press until the program ends.
    bool ended = false;
    // Each round sends the keys and then waits up to a second for the exit, so twenty rounds give
    // the program at least about 20 seconds to react.
    for (int i = 0; i < 20 && !ended; ++i) {
        (void)run_output({"xdotool", "windowactivate", "--sync", id, "key", "ctrl+w"});
        ended = child.ended(1s);
    }
    if (!ended) {
        earlier().last_tab_failure = "closing the only tab did not end the program";
        return;
    }
    // Both files are read only after the process was collected, so it can no longer change them.
    earlier().session_after_last_tab = stored_session_urls();
    earlier().kinds_after_last_tab = journal_kinds();
}

// Three pages open, then the whole process group killed.
void kill_with_three_pages() {
    for (const char* name : {"One", "Two", "Three"}) {
        earlier().pages.push_back(server().url("/" + std::string(name)));
    }
    Child child(earlier().pages);
    if (!child.started()) {
        earlier().hard_exit_failure = "the program did not start";
        return;
    }
    // The pages open in the order the window takes them; the stored order is the strip's.
    auto same_pages = [] {
        // Both lists are sorted copies, so only the set of pages counts here: a stored order of
        // Two, One, Three satisfies the wait as well.
        auto stored = stored_session_urls();
        auto expected = earlier().pages;
        std::sort(stored.begin(), stored.end());
        std::sort(expected.begin(), expected.end());
        return stored == expected;
    };
    if (!poll(same_pages, 30s)) {
        earlier().hard_exit_failure = "the session never held the three pages, but " +
                                      read_text(data_dir() / "vessaro-session.json");
    }
    // From here on pages holds the strip's order instead of the opening order. tab_of and the
    // active index rely on this: pages[i] is the restored tab at position i.
    earlier().pages = stored_session_urls();
    auto session = parse_json(read_text(data_dir() / "vessaro-session.json"));
    earlier().active = session ? session->value("activeIndex", -1) : -1;
    // The kill comes last, after the session was seen complete and its order copied. The browser
    // in this process then finds a session with three tabs and no recorded end.
    child.kill_group();
}

// ---- The restarted browser ----

std::vector<std::string> journal_entries_of(const std::string& kind) {
    std::vector<std::string> found;
    // Asks the running shell for up to 500 journal lines instead of reading the file. Each line
    // arrives as a string that itself holds JSON, hence the second parse, and the entry's data is
    // returned as text.
    auto lines = invoke_from("main", "telemetry_peek", {{"limit", 500}});
    if (!lines || !lines->is_array()) {
        return found;
    }
    for (const Json& line : *lines) {
        auto entry = parse_json(line.get<std::string>());
        if (entry && (*entry)["kind"] == kind) {
            found.push_back(to_json_text((*entry)["data"]));
        }
    }
    return found;
}

int tab_count() {
    // An answer that isn't a number becomes -1, which equals no expected count, so a wait on this
    // function simply goes on.
    auto count = chrome_value("document.querySelectorAll('.tab-strip [role=tab]').length");
    return count.is_number() ? count.get<int>() : -1;
}

// Every command any chrome page sent, with its caller.
struct AllCommands {
    // Guards calls, which the command hook installed in main appends to while the tests read it.
    std::mutex mutex;
    std::vector<std::tuple<std::string, std::string, Json>> calls;
};

AllCommands& all_commands() {
    static AllCommands commands;
    return commands;
}

// Returns copies taken under the lock, in the order they were sent, so front() is the first and
// back() the latest. The log is not cleared between tests: the counts run over the whole walk.
std::vector<Json> commands_from(const std::string& caller, const std::string& name) {
    std::lock_guard lock(all_commands().mutex);
    std::vector<Json> found;
    for (const auto& [from, command, args] : all_commands().calls) {
        if (from == caller && command == name) {
            found.push_back(args);
        }
    }
    return found;
}

// The strip's selector of the restored tab of the page /`name` (the strip keeps the stored
// order).
std::string tab_of(const std::string& name) {
    // nth-child counts from 1, so the page at index 1 of the stored order becomes nth-child(2). A
    // name that isn't among the three pages gives nth-child(4), which is none of the restored
    // tabs.
    const auto& pages = earlier().pages;
    const auto at = std::find(pages.begin(), pages.end(), server().url("/" + name));
    return ".tab-strip .tabs-area > [role=tab]:nth-child(" +
           std::to_string(at - pages.begin() + 1) + ")";
}

// The tab id the chrome created for `url` (empty when it created none).
std::string created_for(const std::string& url) {
    // Restored tabs get a web view only when first activated, so callers wait until this is no
    // longer empty. The first match wins, and the id stays with that tab even after it navigates
    // elsewhere.
    for (const Json& args : commands_named("create_tab")) {
        if (args["url"] == url) {
            return args["id"].get<std::string>();
        }
    }
    return "";
}

// Goes by the title text, which must match in full. It can tell the pages apart because main gives
// each of them a title of its own.
bool shows_active(const std::string& name) {
    return chrome_value(
               "document.querySelector('.tab-strip [role=tab][aria-selected=true] "
               ".tab-title')?.textContent") == name;
}

TEST(EarlierRuns, ClosingTheOnlyTabEndsTheProgramWithItsSessionAndItsEnd) {
    ASSERT_EQ(earlier().last_tab_failure, "");
    // The closed page is still expected in the session: closing the last tab ends the program
    // without emptying what was stored.
    EXPECT_EQ(earlier().session_after_last_tab, std::vector<std::string>{server().url("/only")});
    const auto& kinds = earlier().kinds_after_last_tab;
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "session_start"), kinds.end());
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "session_end"), kinds.end());
}

TEST(Restore, AKilledRunIsOfferedBackAndRestoresOnlyTheActiveTabAtOnce) {
    ASSERT_EQ(earlier().hard_exit_failure, "");
    ASSERT_TRUE(wait_for_chrome("main"));
    EXPECT_TRUE(wait_until([] {
        return chrome_value("document.querySelector('.restore-pill-restore')?.textContent") ==
               "Restore 3 tabs";
    }));
    // Two runs came before this one, but only the killed one may count as a hard exit; the first
    // ended by itself and logged session_end. A count of 2 would mean that an orderly end was
    // mistaken for a crash.
    EXPECT_EQ(journal_entries_of("hard_exit").size(), 1u);
    EXPECT_FALSE(journal_entries_of("launch").empty());
    EXPECT_FALSE(journal_entries_of("session_start").empty());

    ASSERT_TRUE(click_chrome_element("main", ".restore-pill-restore"));
    ASSERT_TRUE(wait_until([] { return tab_count() == 3; }));
    EXPECT_FALSE(chrome_shows("!!document.querySelector('.restore-pill')"));
    // Only the tab that was active loads.
    ASSERT_TRUE(wait_until([] { return commands_named("create_tab").size() == 1; }));
    ASSERT_GE(earlier().active, 0);
    EXPECT_EQ(commands_named("create_tab")[0]["url"], earlier().pages[earlier().active]);
    // The active tab may still be loading or already be done, so zero and one spinner are both
    // right. Two would mean that a tab which should sleep is loading.
    EXPECT_EQ(chrome_value("document.querySelectorAll('.tab-strip .tab-icon.spin').length <= 1"),
              true);

    // Another restored tab gets its web view when first activated.
    const int other = earlier().active == 0 ? 1 : 0;
    ASSERT_TRUE(click_chrome_element(
        "main", ".tab-strip .tabs-area > [role=tab]:nth-child(" + std::to_string(other + 1) + ")"));
    ASSERT_TRUE(wait_until([] { return commands_named("create_tab").size() == 2; }));
    EXPECT_EQ(commands_named("create_tab")[1]["url"], earlier().pages[other]);
}

TEST(Diagnostics, TwentyThrowsOfOneErrorAreOneEntryAndNoneWhileSwitchedOff) {
    // Each throw runs in a timer of its own, so it stays uncaught and doesn't stop the loop. The
    // marker follows 50 ms later, and its entry shows that the repeated throws have had their
    // turn. The final true is the script's value, which the caller checks.
    const char* throw_twenty = R"(
        for (let i = 0; i < 20; i++) setTimeout(() => { throw new Error(MESSAGE); });
        setTimeout(() => { throw new Error(MARKER); }, 50);
        true)";
    auto run = [&](const std::string& message, const std::string& marker) {
        std::string script = throw_twenty;
        // The message goes in as a JSON string, which is also a quoted and escaped JavaScript
        // literal. The 7 and the 6 below are the lengths of the placeholders MESSAGE and MARKER.
        script.replace(script.find("MESSAGE"), 7, to_json_text(Json(message)));
        script.replace(script.find("MARKER"), 6, to_json_text(Json(marker)));
        return eval("main", script);
    };
    // The recorded message may or may not carry the "Error: " prefix. Both forms are counted, and
    // one entry can match only one of them, so it never counts twice.
    auto count = [](const std::string& message) {
        int n = 0;
        for (const auto& data : journal_entries_of("js_error")) {
            auto parsed = parse_json(data);
            n += parsed && (*parsed)["message"] == "Error: " + message ? 1 : 0;
            n += parsed && (*parsed)["message"] == message ? 1 : 0;
        }
        return n;
    };
    ASSERT_TRUE(wait_for_chrome("main"));
    ASSERT_TRUE(run("repeated failure", "first marker"));
    ASSERT_TRUE(wait_until([&] { return count("first marker") == 1; }))
        << ::testing::PrintToString(journal_entries_of("js_error"));
    // Meaningful only after the wait above: the marker was thrown after the twenty, so a second
    // entry for them would normally be there by now.
    EXPECT_EQ(count("repeated failure"), 1);

    ASSERT_TRUE(eval("main", "localStorage.setItem('vessaro.telemetry.enabled', 'off'); true"));
    ASSERT_TRUE(run("silent failure", "silent marker"));
    // The switch goes back on only after the silent throws ran; the marker after it is recorded.
    ASSERT_TRUE(call_async("main", R"(
        await new Promise((resolve) => setTimeout(resolve, 100));
        localStorage.removeItem('vessaro.telemetry.enabled');
        setTimeout(() => { throw new Error('third marker'); });
        return true;)"));
    ASSERT_TRUE(wait_until([&] { return count("third marker") == 1; }));
    // The third marker was thrown and recorded after the silent errors, so their absence at this
    // point isn't just a matter of having looked too early.
    EXPECT_EQ(count("silent failure"), 0);
    EXPECT_EQ(count("silent marker"), 0);
}

TEST(MenuOverlay, DrawsWhatIsRenderedAndReportsARealClickWithItsIndex) {
    // The overlay is shown first and its page awaited before menu_render is sent, so that there is
    // a page to draw the payload.
    ASSERT_TRUE(
        invoke_from("main", "show_menu_overlay",
                    {{"owner", "main"}, {"x", 200}, {"y", 80}, {"width", 220}, {"height", 160}}));
    ASSERT_TRUE(wait_for_chrome("menu-main"));
    ASSERT_TRUE(invoke_from("main", "menu_render",
                            {{"owner", "main"},
                             {"payload",
                              {{"name", "Group"},
                               {"items",
                                {{{"key", "rename"}, {"label", "Rename"}},
                                 {{"key", "close"}, {"label", "Close group"}, {"danger", true}}}},
                               {"note", "Two tabs"}}}}));
    ASSERT_TRUE(wait_until([] {
        return chrome_value("document.querySelectorAll('.chipmenu-item').length", "menu-main") == 2;
    }));
    EXPECT_EQ(chrome_value("document.querySelector('.chipmenu-danger')?.textContent", "menu-main"),
              "Close group");
    ASSERT_TRUE(click_chrome_element("menu-main", ".chipmenu-danger"));
    EXPECT_TRUE(wait_until([] { return !commands_from("menu-main", "menu_pick").empty(); }));
    // The index counts from zero, so 1 is "Close group", the second item. The command comes from
    // the overlay's own page, while its owner names the window the menu belongs to.
    EXPECT_EQ(commands_from("menu-main", "menu_pick").front(),
              Json({{"owner", "main"}, {"index", 1}}));
    ASSERT_TRUE(invoke_from("main", "hide_menu_overlay", {{"owner", "main"}}));
}

std::string find_status() {
    auto status = chrome_value("document.querySelector('.find-status')?.textContent ?? '<none>'",
                               "tool-find-main");
    return status.is_string() ? status.get<std::string>() : "<unreadable>";
}

// Writes each search as its text followed by its direction: "needle>" went forward, "needle<"
// backward, and a bare ">" is the forward search with an empty query.
std::vector<std::string> find_queries() {
    std::vector<std::string> queries;
    for (const Json& args : commands_from("tool-find-main", "find_in_tab")) {
        queries.push_back(args["query"].get<std::string>() + (args["forward"] == true ? ">" : "<"));
    }
    return queries;
}

TEST(FindBar, OpensFromThePageAndFromTheChromeStepsThroughMatchesAndCloses) {
    ASSERT_TRUE(activate_window("main"));
    // A click on the tab that is already active would reveal the toolbar (here and below).
    if (!shows_active("One")) {
        ASSERT_TRUE(click_chrome_element("main", tab_of("One")));
    }
    ASSERT_FALSE(toolbar_revealed());
    ASSERT_TRUE(wait_until([] { return !created_for(server().url("/One")).empty(); }));
    const std::string id = created_for(server().url("/One"));
    ASSERT_TRUE(page_is(id, "document.title", "One"));
    // Control+F has to arrive in the page here, not in the chrome, so the page gets the keyboard
    // focus first. The chrome's own way in is tried at the end of this test.
    ASSERT_TRUE(invoke_from("main", "focus_tab", {{"id", id}}));
    ASSERT_TRUE(wait_until([&] { return page_has_focus(id); }));
    press_keys("ctrl+f");
    ASSERT_TRUE(wait_until([] { return browser().windows.has_window("tool-find-main"); }));
    ASSERT_TRUE(wait_until([] {
        return chrome_value("document.activeElement?.className", "tool-find-main") == "find-field";
    }));

    type_text("needle");
    // The id of the element around the start of the page's selection. In /One each needle sits in
    // a span of its own, so n1, n2 or n3 tells which match is selected.
    auto selected = [&] {
        return in_tab(id, "getSelection().anchorNode?.parentElement?.id ?? ''");
    };
    ASSERT_TRUE(wait_until([&] { return selected() == "n1"; })) << selected();
    // Typing has selected the first match. Return moves from n1 to n2 and Shift+Return back to n1,
    // so both directions are seen without wrapping around the page's three matches.
    press_keys("Return");
    EXPECT_TRUE(wait_until([&] { return selected() == "n2"; })) << selected();
    press_keys("shift+Return");
    EXPECT_TRUE(wait_until([&] { return selected() == "n1"; })) << selected();
    EXPECT_EQ(find_status(), "");

    // The menu's find reaches the focused bar, which selects its text: typing replaces it.
    ASSERT_TRUE(chrome_value("(() => { const f = document.querySelector('.find-field'); "
                             "f.setSelectionRange(2, 2); return f.selectionEnd; })()",
                             "tool-find-main") == 2);
    press_keys("ctrl+f");
    EXPECT_TRUE(wait_until([] {
        return chrome_value(
                   "(() => { const f = document.querySelector('.find-field'); return "
                   "f.selectionStart === 0 && f.selectionEnd === f.value.length; })()",
                   "tool-find-main") == true;
    }));
    type_text("zz");
    EXPECT_TRUE(wait_until([] { return find_status() == "No results"; }));
    // The value is exactly "zz" only if the typed letters replaced the selected text; had the
    // selection been lost, "needle" would still be part of it.
    EXPECT_EQ(chrome_value("document.querySelector('.find-field').value", "tool-find-main"), "zz");
    press_keys("ctrl+a");
    press_keys("BackSpace");
    EXPECT_TRUE(wait_until([] { return find_status() == ""; }));
    ASSERT_TRUE(wait_until([] { return !find_queries().empty() && find_queries().back() == ">"; }));
    // Typing searches forward; Enter again forward, Shift+Enter backward; clearing sends "".
    EXPECT_EQ(find_queries().front(), "n>");
    EXPECT_NE(std::find(find_queries().begin(), find_queries().end(), "needle<"),
              find_queries().end());

    press_keys("Escape");
    EXPECT_TRUE(wait_until([] { return !browser().windows.has_window("tool-find-main"); }));

    // From the chrome: the strip's active tab reveals the toolbar, whose field has the focus.
    // The window first has the focus back from the closed bar. A click that did not reach the
    // strip (the toolbar stayed hidden) is made again; one that did would hide it again.
    ASSERT_TRUE(activate_window("main"));
    for (int attempt = 0; attempt < 3 && !toolbar_revealed(); ++attempt) {
        if (attempt > 0) {
            std::cerr << "The click on the active tab revealed nothing; clicking again\n";
        }
        ASSERT_TRUE(click_chrome_element("main", ".tab-strip [role=tab][aria-selected=true]"));
        // The result is left aside because the loop's own condition looks at the toolbar again
        // before another click.
        wait_until([] { return toolbar_revealed(); }, 5s);
    }
    ASSERT_TRUE(wait_until([] { return address_field_focused(); }))
        << "toolbar revealed: " << toolbar_revealed()
        << ", focused window: " << browser().windows.focused_window().value_or("none")
        << ", chrome: "
        << to_json_text(chrome_value("[document.hasFocus(), document.activeElement?.className]"))
        << ", page focused: " << page_has_focus(id) << last_commands(10);
    press_keys("ctrl+f");
    ASSERT_TRUE(wait_until([] { return browser().windows.has_window("tool-find-main"); }));
    // Another tab closes it.
    ASSERT_TRUE(activate_window("main"));
    // Any tab that isn't selected will do, since the point is only that the active tab changes
    // while the find bar is open.
    ASSERT_TRUE(click_chrome_element("main", ".tab-strip [role=tab][aria-selected=false]"));
    EXPECT_TRUE(wait_until([] { return !browser().windows.has_window("tool-find-main"); }));
}

// Reveals the main window's toolbar over its active web tab (a click on the active tab), once
// no panel a toolbar button opened is still open: its closing may hide the toolbar.
void reveal_toolbar() {
    ASSERT_TRUE(wait_until(
        [] { return chrome_shows("!document.querySelector('.chrome-bar[data-toolbar-panel]')"); }));
    // The click on the active tab switches the toolbar both ways, so it is made only while the
    // toolbar is hidden; on a revealed one it would hide it.
    if (!toolbar_revealed()) {
        ASSERT_TRUE(activate_window("main"));
        ASSERT_TRUE(click_chrome_element("main", ".tab-strip [role=tab][aria-selected=true]"));
    }
    ASSERT_TRUE(wait_until([] { return toolbar_revealed(); }));
}

// Waits until a tool panel has taken the size its page last asked for, so that clicks land
// where its elements are.
bool panel_settled(const std::string& tool) {
    const std::string label = "tool-" + tool + "-main";
    // Both the last requested size and the real one are read again in each round, because the page
    // may ask for another size while its content arrives. Less than one unit of difference counts
    // as equal, which allows for rounding.
    return wait_until([&] {
        auto resizes = commands_from(label, "resize_tool_overlay");
        auto size = browser().windows.window_inner_size(label);
        return !resizes.empty() && size &&
               std::abs(size->width - resizes.back()["width"].get<double>()) < 1 &&
               std::abs(size->height - resizes.back()["height"].get<double>()) < 1;
    });
}

TEST(SiteInfo, TurningBlockingOffStoresTheOriginReloadsAndLetsTheThirdPartyThrough) {
    ASSERT_TRUE(prepare_in_store({"127.0.0.2"}));
    // An empty path leaves the bare origin, the form in which the blocking list is expected to
    // store the site.
    const std::string origin = server().url("");
    const auto tracker = [] { return server().requests_for("/tracker.js").size(); };
    ASSERT_TRUE(activate_window("main"));
    if (!shows_active("Three")) {
        ASSERT_TRUE(click_chrome_element("main", tab_of("Three")));
    }
    ASSERT_TRUE(wait_until([] { return shows_active("Three"); })) << strip();
    // Three loads with blocking on: nothing of the third party.
    ASSERT_TRUE(wait_until([] { return !created_for(server().url("/Three")).empty(); }));
    ASSERT_TRUE(page_is(created_for(server().url("/Three")), "document.readyState", "complete"));
    // Taken once the page has finished loading with blocking on, so a higher count later must come
    // from a load made after the switch.
    const size_t before = tracker();
    // The button is looked for by its text, so a toggle also checks the state it starts from:
    // "Turn off for this site" has to be offered before it is pressed. The wait for the panel to
    // close lets the next call start afresh.
    auto toggle = [](const std::string& button) {
        reveal_toolbar();
        ASSERT_TRUE(click_chrome_element("main", ".tool-buttons [aria-label^='Site information']"));
        ASSERT_TRUE(wait_until([&] {
            return chrome_value(
                       "[...document.querySelectorAll('.site-button')].some((b) => "
                       "b.textContent === " +
                           to_json_text(Json(button)) + ")",
                       "tool-siteinfo-main") == true;
        }));
        ASSERT_TRUE(panel_settled("siteinfo"));
        ASSERT_TRUE(click_chrome_element("tool-siteinfo-main", ".site-row .site-button"));
        ASSERT_TRUE(wait_until([] { return !browser().windows.has_window("tool-siteinfo-main"); }));
    };
    toggle("Turn off for this site");
    EXPECT_TRUE(wait_until([&] {
        // The whole file is compared, so it must hold this one origin and nothing else. After
        // switching back the expected text is "[]": the file stays, with an empty list.
        return read_text(data_dir() / "vessaro-blocking-off.json") == "[\"" + origin + "\"]";
    }));
    EXPECT_TRUE(wait_until([] { return !commands_named("reload_tab").empty(); }));
    EXPECT_TRUE(wait_until([&] { return tracker() > before; }));
    EXPECT_EQ(invoke_from("main", "get_blocking_enabled", {{"origin", origin}}).value(), false);

    toggle("Turn on for this site");
    EXPECT_TRUE(
        wait_until([] { return read_text(data_dir() / "vessaro-blocking-off.json") == "[]"; }));
    EXPECT_EQ(invoke_from("main", "get_blocking_enabled", {{"origin", origin}}).value(), true);
}

TEST(SavedPages, TheStarSavesAndTheListRemovesThenOpensInOrder) {
    // The last tab (Three) is active after the site information.
    ASSERT_TRUE(wait_until([] { return shows_active("Three"); })) << strip();
    reveal_toolbar();
    ASSERT_TRUE(click_chrome_element("main", ".star-button"));
    // Saved first, then Two: the list is newest first.
    const std::string two = server().url("/Two");
    const std::string three = server().url("/Three");
    // Reads the list from the disk on each call, so the waits below see what was really saved and
    // not just what the chrome shows. An entry without an address counts as "".
    auto saved_urls = [] {
        std::vector<std::string> urls;
        auto saved = parse_json(read_text(data_dir() / "vessaro-saved.json"));
        if (saved && saved->is_array()) {
            for (const Json& page : *saved) {
                urls.push_back(page.value("url", ""));
            }
        }
        return urls;
    };
    ASSERT_TRUE(wait_until([&] { return saved_urls() == std::vector<std::string>{three}; }));
    EXPECT_EQ(chrome_value("document.querySelector('.star-button')?.getAttribute('aria-pressed')"),
              "true");

    if (!shows_active("Two")) {
        ASSERT_TRUE(click_chrome_element("main", tab_of("Two")));
    }
    ASSERT_TRUE(wait_until([] { return shows_active("Two"); })) << strip();
    reveal_toolbar();
    ASSERT_TRUE(click_chrome_element("main", ".star-button"));
    ASSERT_TRUE(wait_until([&] { return saved_urls() == std::vector<std::string>{two, three}; }));

    ASSERT_TRUE(click_chrome_element("main", ".saved-list-button"));
    ASSERT_TRUE(wait_until([] {
        return chrome_value("document.querySelectorAll('.saved-row').length", "tool-saved-main") ==
               2;
    }));
    ASSERT_TRUE(panel_settled("saved"));
    // The selector takes the first row. The list is newest first, so this removes Two and leaves
    // Three as the only row to open.
    ASSERT_TRUE(click_chrome_element("tool-saved-main", ".saved-remove"));
    ASSERT_TRUE(wait_until([] {
        return chrome_value("document.querySelectorAll('.saved-row').length", "tool-saved-main") ==
               1;
    }));
    ASSERT_TRUE(click_chrome_element("tool-saved-main", ".saved-open"));
    // The count covers everything this panel has emitted since the browser started, so events[0]
    // and events[1] are the removal and the opening only because no earlier test in this walk uses
    // the saved list.
    ASSERT_TRUE(
        wait_until([] { return commands_from("tool-saved-main", "tool_emit").size() == 2; }));
    const auto events = commands_from("tool-saved-main", "tool_emit");
    EXPECT_EQ(events[0]["event"], "saved://remove");
    EXPECT_EQ(events[0]["payload"]["url"], two);
    EXPECT_EQ(events[1]["event"], "saved://open");
    EXPECT_EQ(events[1]["payload"]["url"], three);
    EXPECT_TRUE(wait_until([] { return !browser().windows.has_window("tool-saved-main"); }));
    EXPECT_TRUE(wait_until([&] { return saved_urls() == std::vector<std::string>{three}; }));
    // The page opens in the tab that is active, the one created for Two. From here on that tab
    // shows Three, which the share test builds on.
    EXPECT_TRUE(wait_until([&] {
        auto navigations = commands_named("navigate_tab");
        return !navigations.empty() && navigations.back()["url"] == three;
    }));
}

// A stand-in desktop handler for a URL scheme: a script that appends its argument to a file,
// made the default through the session's own XDG directories.
fs::path handler_record(const std::string& scheme) {
    return fs::path(std::getenv("XDG_DATA_HOME")) / (scheme + "-handler.txt");
}

void install_handler(const std::string& scheme) {
    const fs::path data = std::getenv("XDG_DATA_HOME");
    const fs::path config = std::getenv("XDG_CONFIG_HOME");
    const fs::path script = data / (scheme + "-handler.sh");
    // The temporary stream closes the file at the end of the statement. That matters because Linux
    // refuses to run a script that is still open for writing, and because the content must be
    // complete before a handler is started.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '"
                          << handler_record(scheme).string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    fs::create_directories(data / "applications");
    // In the Exec line %u stands for the one URL being opened, which reaches the script as $1. The
    // MimeType entry declares the application as a handler for the scheme.
    std::ofstream(data / "applications" / (scheme + "-recorder.desktop"))
        << "[Desktop Entry]\nType=Application\nName=" << scheme
        << " recorder\nExec=" << script.string() << " %u\nMimeType=x-scheme-handler/" << scheme
        << ";\n";
    fs::create_directories(config);
    // Opened for appending, so installing the sms handler during the share test keeps the mailto
    // default that main set up.
    std::ofstream(config / "mimeapps.list", std::ios::app)
        << "[Default Applications]\nx-scheme-handler/" << scheme << "=" << scheme
        << "-recorder.desktop\n";
}

std::optional<std::string> clipboard_text() {
    // GTK may only be used on its main thread, so the read is sent there and waited for. The text
    // GTK returns belongs to the caller and is freed after copying. Two optionals are nested: the
    // outer says whether the call gave a result, the inner whether the clipboard held text.
    auto text = shell::MainThread::run_sync([]() -> std::optional<std::string> {
        gchar* held = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
        if (!held) {
            return std::nullopt;
        }
        std::string copy = held;
        g_free(held);
        return copy;
    });
    return text ? *text : std::nullopt;
}

bool share_row_shown(const std::string& label) {
    return chrome_value(
               "[...document.querySelectorAll('.share-row')].some((r) => r.textContent === " +
                   to_json_text(Json(label)) + ")",
               "tool-share-main") == true;
}

// Waits for the Copy link row before measuring, but not for Email or Message, which may come
// later. A caller that needs them has to wait for them itself and let the panel settle again.
void open_share_panel() {
    reveal_toolbar();
    ASSERT_TRUE(click_chrome_element("main", ".tool-buttons [aria-label='Share link']"));
    ASSERT_TRUE(wait_for_chrome("tool-share-main"));
    ASSERT_TRUE(wait_until([] { return share_row_shown("Copy link"); }));
    ASSERT_TRUE(panel_settled("share"));
}

void press_share_row(const std::string& label) {
    // The rows are addressed from the end: Copy link is last, Email before it and Message third
    // from last. Counting this way still works when Message isn't offered. The text of the row
    // found is checked before the click, so a shifted row fails here instead of starting another
    // action.
    const std::string selector = label == "Copy link" ? ".share-row:last-of-type"
                                 : label == "Email"   ? ".share-row:nth-last-of-type(2)"
                                                      : ".share-row:nth-last-of-type(3)";
    ASSERT_TRUE(
        chrome_value("document.querySelector(" + to_json_text(Json(selector)) + ")?.textContent",
                     "tool-share-main") == label);
    ASSERT_TRUE(click_chrome_element("tool-share-main", selector));
}

// Where a panel, one of its elements and the address list are on the screen, for the message
// of a press that was lost.
std::string panel_placement(const std::string& panel, const std::string& selector) {
    // Each part is added only if it could be measured, so the text may be partly or wholly empty
    // when the panel has already gone.
    std::ostringstream text;
    auto origin = browser().windows.window_inner_position(panel);
    auto size = browser().windows.window_inner_size(panel);
    auto rect = element_rect(panel, selector);
    if (origin && size) {
        text << "panel at " << origin->x << "," << origin->y << " sized " << size->width << "x"
             << size->height;
    }
    if (rect) {
        text << ", row at " << rect->x << "," << rect->y << " sized " << rect->width << "x"
             << rect->height;
    }
    // The address list's panel floats over every other window while it is shown.
    if (auto list = browser().windows.window_inner_position("omni-main")) {
        auto list_size = browser().windows.window_inner_size("omni-main");
        text << ", address list at " << list->x << "," << list->y << " sized "
             << (list_size ? list_size->width : 0) << "x" << (list_size ? list_size->height : 0);
    }
    return text.str();
}

TEST(Share, EmailAndMessageGoToTheDesktopsHandlersAndCopyLinkStaysOnTheClipboard) {
    // Three is active after the saved list opened it; its address has & and # in it.
    const std::string url = server().url("/Three") + "?a=1&b=%C3%BC#part";
    // The tab's id is found through Two, the address its web view was created with, although it
    // has since moved on to Three.
    ASSERT_TRUE(invoke_from("main", "navigate_tab",
                            {{"id", created_for(server().url("/Two"))}, {"url", url}}));
    // Its load must have finished first: the end of a load hides a revealed toolbar.
    ASSERT_TRUE(wait_until([&] {
        return chrome_value(
                   "(() => { const tab = document.querySelector("
                   "'.tab-strip [role=tab][aria-selected=true]'); return !!tab && "
                   "tab.title.includes(" +
                   to_json_text(Json(url)) + ") && !tab.querySelector('.spin'); })()") == true;
    }));
    open_share_panel();
    EXPECT_TRUE(share_row_shown("Email"));
    // main installs only the mailto handler before the browser starts, so nothing can take a
    // message yet and the row must be missing.
    EXPECT_FALSE(share_row_shown("Message"));
    press_share_row("Email");
    // The handler's shell creates the file before it writes the line.
    ASSERT_TRUE(wait_until(
        [] {
            return fs::exists(handler_record("mailto")) &&
                   read_text(handler_record("mailto")).ends_with('\n');
        },
        20s));
    const std::string mail = read_text(handler_record("mailto"));
    EXPECT_TRUE(mail.starts_with("mailto:?subject=")) << mail;
    // In the body the link's ":" and "/" appear as %3A and %2F, so the address reaches the mail
    // program as one value of the mailto link.
    EXPECT_NE(mail.find("&body=http%3A%2F%2F127.0.0.1"), std::string::npos) << mail;
    EXPECT_TRUE(wait_until([] { return !browser().windows.has_window("tool-share-main"); }));

    // A message handler appears: the next panel offers Message.
    install_handler("sms");
    bool offered = false;
    // The new handler may not be noticed at once. Each round opens a fresh panel and gives the row
    // one second; without it the panel is closed and its window awaited, so the next round can
    // open another. On success the panel stays open for the first Copy link press.
    for (int i = 0; i < 20 && !offered; ++i) {
        open_share_panel();
        offered = wait_until([] { return share_row_shown("Message"); }, 1s);
        if (!offered) {
            ASSERT_TRUE(
                invoke_from("main", "hide_tool_overlay", {{"tool", "share"}, {"owner", "main"}}));
            ASSERT_TRUE(
                wait_until([] { return !browser().windows.has_window("tool-share-main"); }));
        }
    }
    ASSERT_TRUE(offered);
    ASSERT_TRUE(panel_settled("share"));
    // Under load a click can reach the panel after it lost the focus and closed; the row is then
    // pressed again in a new panel. The copy must show "Copied" and stay on the clipboard.
    bool copied = false;
    for (int attempt = 0; attempt < 3 && !copied; ++attempt) {
        if (attempt > 0) {
            // All three rows first: a row that comes later moves Copy link down.
            open_share_panel();
            ASSERT_TRUE(
                wait_until([] { return share_row_shown("Message") && share_row_shown("Email"); }));
            ASSERT_TRUE(panel_settled("share"));
        }
        // The placement and the number of hide commands are taken before the press, because the
        // panel may be gone afterwards. More hide commands later mean that the panel's own page
        // asked to close.
        const std::string placed = panel_placement("tool-share-main", ".share-row:last-of-type");
        const size_t hides = commands_from("tool-share-main", "hide_tool_overlay").size();
        press_share_row("Copy link");
        // The "Copied" label may vanish with the panel before a poll sees it, so the address on
        // the clipboard counts as proof too.
        copied = wait_until([] { return share_row_shown("Copied"); }, 5s) ||
                 clipboard_text() == std::optional<std::string>(url);
        EXPECT_TRUE(wait_until([] { return !browser().windows.has_window("tool-share-main"); }));
        if (!copied) {
            std::cerr << "the Copy link press was lost (" << placed << "; the panel "
                      << (commands_from("tool-share-main", "hide_tool_overlay").size() > hides
                              ? "closed itself"
                              : "was closed by the shell")
                      << ", focused: " << browser().windows.focused_window().value_or("none") << ")"
                      << last_commands(6) << "\n";
        }
    }
    EXPECT_TRUE(copied);
    EXPECT_EQ(clipboard_text(), std::optional<std::string>(url));
}

TEST(LargeSession, ThreeHundredTabsRestoreIntoTheStripWithOneWebView) {
    Json tabs = Json::array();
    for (int i = 0; i < 300; ++i) {
        tabs.push_back({{"url", server().url("/big/" + std::to_string(i))},
                        {"title", "Big " + std::to_string(i)}});
    }
    // Replaces the stored session directly, as a previous run would have left it. The value is
    // JSON text inside the command's JSON, hence the inner to_json_text.
    ASSERT_TRUE(invoke_from("main", "store_set",
                            {{"key", "session"},
                             {"value", to_json_text(Json({{"tabs", tabs},
                                                          {"groups", Json::array()},
                                                          {"activeIndex", 299},
                                                          {"savedAt", 1}}))}}));
    // The labels from before the opening let the new window be told apart from the ones already
    // there.
    const auto before = browser().windows.window_labels();
    ASSERT_TRUE(invoke_from("main", "open_window", {{"url", ""}, {"title", nullptr}}));
    const std::string window = new_browser_window(before);
    ASSERT_NE(window, "");
    ASSERT_TRUE(wait_until([&] {
        return chrome_value("document.querySelector('.restore-pill-restore')?.textContent",
                            window) == "Restore 300 tabs";
    }));
    ASSERT_TRUE(click_chrome_element(window, ".restore-pill-restore"));
    ASSERT_TRUE(wait_until([&] {
        return chrome_value("document.querySelectorAll('.tab-strip [role=tab]').length", window) ==
               300;
    }));
    // Counts the web views this window asked for on its own behalf: both the sender and the
    // "chrome" argument must be this window.
    auto created_in = [&] {
        size_t n = 0;
        for (const Json& args : commands_from(window, "create_tab")) {
            n += args["chrome"] == window ? 1 : 0;
        }
        return n;
    };
    ASSERT_TRUE(wait_until([&] { return created_in() == 1; }));
    // Index 299 is the last of the 300 tabs, so its page is /big/299. The other 299 exist in the
    // strip only.
    EXPECT_EQ(commands_from(window, "create_tab").back()["url"], server().url("/big/299"));
    // The keys still work: Control+1 wakes the first tab.
    ASSERT_TRUE(activate_window(window));
    press_keys("ctrl+1");
    ASSERT_TRUE(wait_until([&] { return created_in() == 2; }));
    EXPECT_EQ(commands_from(window, "create_tab").back()["url"], server().url("/big/0"));
    // The next save holds all 300.
    EXPECT_TRUE(wait_until([] {
        // Only two tabs ever got a web view, yet all 300 must be written back, with index 0 active
        // after Control+1. A save that held only the loaded tabs would lose the rest.
        auto session = parse_json(read_text(data_dir() / "vessaro-session.json"));
        return session && (*session)["tabs"].size() == 300 && (*session)["activeIndex"] == 0;
    }));
    browser().windows.close_window(window);
}

// One damaged "session" file at a time, each read by a new window: the chrome keeps working,
// the saved list beside it stays, and the damaged value is kept when the session is next written.
TEST(DamagedStore, ADamagedSessionIsKeptAsideAndNothingElseIsLost) {
    // What should be left of the old value. AsCopy expects its text in the separate "unreadable"
    // store file, AsFile the file itself moved aside at full size. Offered is a valid session that
    // the window offers back. Nothing leaves no trace, and Directory means that the path stays a
    // directory.
    enum class Kept { AsCopy, AsFile, Offered, Nothing, Directory };
    struct Case {
        const char* name;
        std::string content;
        Kept kept;
    };
    const std::string huge_title(1024 * 1024, 't');
    // The large cases are built in memory: the title has 1,048,576 letters, and the 50 MB file is
    // 52,428,800 opening brackets, which is not valid JSON either. The 1 MB title is sound JSON
    // and must therefore be restored like any other session.
    const Case cases[] = {
        {"invalid JSON", "{\"tabs\": [", Kept::AsCopy},
        {"a wrong shape", "{\"tabs\": \"all of them\"}", Kept::AsCopy},
        {"wrong types", "{\"tabs\": [{\"url\": 5, \"title\": []}]}", Kept::AsCopy},
        {"a truncated file",
         "{\"tabs\":[{\"url\":\"" + server().url("/Two") + "\",\"title\":\"Two\"}],\"activeIn",
         Kept::AsCopy},
        {"a 1 MB title",
         "{\"tabs\":[{\"url\":\"" + server().url("/Two") + "\",\"title\":\"" + huge_title + "\"}]}",
         Kept::Offered},
        {"an empty file", "", Kept::Nothing},
        {"bytes that are not UTF-8", "{\"tabs\": [\"\xff\xfe\"]}", Kept::AsFile},
        {"a 50 MB file", std::string(50u << 20, '['), Kept::AsFile},
        {"a directory", "", Kept::Directory},
    };
    const fs::path session = data_dir() / "vessaro-session.json";
    const fs::path copy = data_dir() / "vessaro-session-unreadable.json";
    const fs::path aside = data_dir() / "vessaro-session.json.unreadable";
    const fs::path saved = data_dir() / "vessaro-saved.json";
    // The saved list as the earlier tests left it. It is compared after each case, so damage in
    // one store file must not spread to the other.
    const std::string saved_before = read_text(saved);
    ASSERT_TRUE(wait_for_chrome("main"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all also clears a directory at this path, not just a file. The two places for
        // kept values are emptied as well, so whatever is found there later was put there by this
        // case.
        fs::remove_all(session);
        fs::remove(copy);
        fs::remove(aside);
        if (c.kept == Kept::Directory) {
            fs::create_directory(session);
        } else {
            // The temporary stream writes everything out and closes at the end of the statement,
            // before the new window reads the file.
            std::ofstream(session, std::ios::binary) << c.content;
        }
        const auto before = browser().windows.window_labels();
        ASSERT_TRUE(invoke_from("main", "open_window", {{"url", ""}, {"title", nullptr}}));
        const std::string window = new_browser_window(before);
        ASSERT_NE(window, "");
        ASSERT_TRUE(wait_for_chrome(window));
        // Even with an unusable session the window must come up with its one tab, and restored
        // tabs must not appear by themselves.
        ASSERT_TRUE(wait_until([&] {
            return chrome_value("document.querySelectorAll('.tab-strip [role=tab]').length",
                                window) == 1;
        }));
        if (c.kept == Kept::Offered) {
            EXPECT_TRUE(wait_until([&] {
                return chrome_value("document.querySelector('.restore-pill-restore')?.textContent",
                                    window) == "Restore 1 tab";
            }));
        } else {
            EXPECT_EQ(chrome_value("!!document.querySelector('.restore-pill')", window), false);
        }
        // A page opens in the window: its session is written.
        const std::string url = server().url("/Two") + "?case=" + std::to_string(&c - cases);
        protocol::emit_to(browser().events, window, protocol::events::kTabOpenNew, Json(url));
        // A file can't replace the directory, so there is no stored session to read here. Instead
        // the second tab shows that the chrome still works, and the directory must be untouched.
        if (c.kept == Kept::Directory) {
            EXPECT_TRUE(wait_until([&] {
                return chrome_value("document.querySelectorAll('.tab-strip [role=tab]').length",
                                    window) == 2;
            }));
            EXPECT_TRUE(fs::is_directory(session));
        } else {
            EXPECT_TRUE(wait_until([&] {
                auto urls = stored_session_urls();
                return std::find(urls.begin(), urls.end(), url) != urls.end();
            }));
        }
        // Checked after the new session was written, since that is when the old value has to be
        // set aside. For AsFile the size is compared instead of the content, which avoids reading
        // 50 MB back. The remaining kinds must leave neither kind of leftover.
        switch (c.kept) {
            case Kept::AsCopy:
                EXPECT_EQ(read_text(copy), c.content);
                break;
            case Kept::AsFile:
                EXPECT_EQ(fs::file_size(aside), c.content.size());
                EXPECT_FALSE(fs::exists(copy));
                break;
            default:
                EXPECT_FALSE(fs::exists(copy));
                EXPECT_FALSE(fs::exists(aside));
        }
        EXPECT_EQ(read_text(saved), saved_before);
        browser().windows.close_window(window);
        // The window has to be gone before the next case replaces the file, so that a late write
        // of this window doesn't end up in it.
        ASSERT_TRUE(wait_until([&] { return !browser().windows.has_window(window); }));
    }
    // The last case leaves a directory at this path, which a plain remove would refuse to delete
    // if it weren't empty.
    fs::remove_all(session);
}

}  // namespace
}  // namespace vessaro::test

// The order matters. The pages must be served before a child opens them, and the mail handler must
// exist before the browser starts. The killed run has to be the last one before it, because its
// three-tab session and missing end are what the restore test finds; only then does
// run_browser_tests start the browser and the tests.
int main(int argc, char** argv) {
    using namespace vessaro;
    test::server().set_html("/only", test::page("Only"));
    // Three matches in spans with their own ids, so the find test can tell from the selection
    // which one it has reached.
    test::server().set_html("/One",
                            test::page("One",
                                       "<p><span id=n1>needle</span> <span id=n2>needle</span> "
                                       "<span id=n3>needle</span>"));
    test::server().set_html("/Two", test::page("Two"));
    test::server().set_html(
        "/Three",
        test::page("Three", "<script src=\"" + test::server().url("/tracker.js", "127.0.0.2") +
                                "\"></script>"));
    test::server().set("/tracker.js", {200, "text/javascript", "window.tracked = true;", {}});
    // The second loopback host plays a third party on the block list.
    Config config = vessaro::config();
    config.block_list = {"127.0.0.2"};
    set_config(config);
    test::server().set_html("/big/", test::page("Big"));
    test::install_handler("mailto");
    test::close_the_only_tab();
    test::kill_with_three_pages();
    return test::run_browser_tests(argc, argv, [](shell::ApplicationSetup& setup) {
        test::record_main_chrome(setup);
        // The handler in place is copied before it is replaced, so the new one can pass each
        // command on. Anything set up in the line above stays in effect.
        auto commands = setup.on_command;
        setup.on_command = [commands](shell::Shell& shell, shell::CommandRequest request,
                                      shell::CommandReply reply) {
            {
                // The inner braces release the lock before the real handler runs, so a command
                // that leads to another one can't block on it. The entry is made first because the
                // request is moved away in the call below.
                std::lock_guard lock(test::all_commands().mutex);
                test::all_commands().calls.emplace_back(request.caller, request.name, request.args);
            }
            commands(shell, std::move(request), std::move(reply));
        };
    });
}
