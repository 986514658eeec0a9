// The shell as the chrome and the tabs see it: the main window, its built-in page, the command
// bridge, events, the access rule and single-instance activation.

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/command_bridge.h"
#include "support/browser_harness.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace vessaro::test {
namespace {

// Runs the real browser and checks it from outside, through its windows, web views, events and
// scripts evaluated in its pages. The entry point wraps the application's run-event and command
// handlers: the wrappers log into one shared record, answer two test commands themselves and hand
// the rest on. Tests read that record back, and both sides hold its mutex while they touch it. The
// main window lives through the whole run, so tests that open further windows or tabs close them
// again; two tests demand that "main" is the only window left.
struct Observed {
    std::mutex mutex;
    std::vector<std::string> command_callers;
    int reopens_with_visible_window = 0;
};

// Built on first use and then shared by the handlers installed at start-up and the tests. It hands
// out a plain reference, so the caller must lock the mutex before reading or writing a field.
Observed& observed() {
    static Observed instance;
    return instance;
}

// A missing URL becomes an empty string, which equals no address compared here, so the test fails
// on the comparison instead of reading an empty optional.
std::string current_url(const std::string& label) {
    return browser().web_views.web_view_url(label).value_or("");
}

TEST(MainWindow, HasItsTitleAndInnerSize) {
    ASSERT_TRUE(wait_for_chrome("main"));
    EXPECT_EQ(browser().windows.window_title("main"), "Vessaro");
    // The size is polled because it may settle after the chrome is ready. An empty optional counts
    // as "not yet" and is not dereferenced.
    ASSERT_TRUE(wait_until([] {
        auto size = browser().windows.window_inner_size("main");
        return size && size->width == 1280 && size->height == 820;
    }));
}

TEST(MainWindow, CannotBeMadeSmallerThanItsMinimumSize) {
    ASSERT_TRUE(wait_for_chrome("main"));
    // Both sides of 300 by 200 lie below the minimum, so both must be raised, to 680 and 480. The
    // exact comparison also catches a window that ignores the request and stays at 1280 by 820.
    browser().windows.set_window_size("main", {300, 200}, shell::Unit::Logical);
    // The window manager settles the size asynchronously; it never goes below the minimum.
    EXPECT_TRUE(wait_until(
        [] {
            auto size = browser().windows.window_inner_size("main");
            return size && size->width == 680 && size->height == 480;
        },
        5s));
    // The main window is shared with the other tests, so its size is put back, and the test waits
    // until the width shows that this has happened.
    browser().windows.set_window_size("main", {1280, 820}, shell::Unit::Logical);
    EXPECT_TRUE(wait_until([] {
        auto size = browser().windows.window_inner_size("main");
        return size && size->width == 1280;
    }));
}

TEST(MainWindow, ShowsTheBuiltInChromePage) {
    ASSERT_TRUE(wait_for_chrome("main"));
    EXPECT_EQ(current_url("main"), "vessaro://app/index.html");
    // One evaluation returns all three facts, so they describe the same moment of the page. The
    // double negation turns the element into a boolean, which can travel as JSON where a DOM node
    // cannot.
    auto page = eval("main",
                     "[document.title, !!document.getElementById('root'), "
                     "document.querySelectorAll('script[src]').length]");
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ((*page)[0], "Vessaro");
    EXPECT_EQ((*page)[1], true);
    EXPECT_EQ((*page)[2], 1);
}

TEST(CommandBridge, AnswersARequestAndRejectsAFailingOneWithItsText) {
    ASSERT_TRUE(wait_for_chrome("main"));
    // The accented letter shows that text outside ASCII survives both directions, and the number
    // that values keep their JSON type instead of becoming strings.
    Json args = {{"text", "héllo"}, {"n", 3}};
    auto echoed = invoke_from("main", "test_echo", args);
    ASSERT_TRUE(echoed) << echoed.error();
    EXPECT_EQ(*echoed, args);

    // The wrapper in main answers this name with a failure; its text must reach the page's caller
    // unchanged, with nothing put around it.
    auto failed = invoke_from("main", "test_fail", Json::object());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "it failed on purpose");
}

TEST(CommandBridge, AnswersRequestsInTheOrderTheyArrived) {
    ASSERT_TRUE(wait_for_chrome("main"));
    // All 200 calls are made before any reply is awaited, so many can be outstanding together.
    // Promise.all lists replies in the order of the calls, so reply 7, for example, must carry i =
    // 7, the number its own call sent.
    auto order = call_async("main", R"(
        const calls = [];
        for (let i = 0; i < 200; i++) calls.push(window.__VESSARO_SHELL__.invoke('test_echo', { i }));
        const replies = await Promise.all(calls);
        return replies.every((reply, i) => reply.i === i);
    )");
    ASSERT_TRUE(order) << order.error();
    EXPECT_EQ(*order, true);
}

// Uses a bridge of its own rather than the browser's, because stopping the shared one would leave
// the other tests without commands.
TEST(CommandBridge, FinishesTheRequestsQueuedBeforeItStopsAndRefusesLaterOnes) {
    std::mutex mutex;
    std::vector<std::string> handled;
    std::vector<std::string> answers;
    // Successes and refusals go into one list, the latter marked "error: ", so a single comparison
    // checks both what was answered and in which order. It captures local variables by reference,
    // so they have to outlive the bridge's work.
    auto record_answer = [&](Result<Json> result) {
        std::lock_guard lock(mutex);
        answers.push_back(result ? result->get<std::string>() : "error: " + result.error());
    };
    shell::CommandBridge bridge;
    bridge.start([&](shell::CommandRequest request, shell::CommandReply reply) {
        {
            // This lock must end before the reply is given: record_answer takes the same mutex,
            // which is not recursive, and would deadlock if the reply called it directly on this
            // thread.
            std::lock_guard lock(mutex);
            handled.push_back(request.name);
        }
        reply.succeed(Json(request.name));
    });
    std::vector<std::string> sent;
    for (int i = 0; i < 50; ++i) {
        sent.push_back("store_set-" + std::to_string(i));
        bridge.submit(shell::CommandRequest{sent.back(), Json::object(), "main"},
                      shell::make_command_reply(record_answer));
    }
    // Requests may still be queued here. The comparisons below read both lists without a lock, so
    // by the time stop returns, all 50 must have been handled and answered.
    bridge.stop();
    bridge.submit(shell::CommandRequest{"late", Json::object(), "main"},
                  shell::make_command_reply(record_answer));
    std::vector<std::string> expected_answers = sent;
    // The late request is answered but never handled, so there are 51 answers against 50 handled
    // names.
    expected_answers.push_back("error: the application is shutting down");
    EXPECT_EQ(handled, sent);
    EXPECT_EQ(answers, expected_answers);
}

TEST(AppCommands, StoreAndJournalWorkThroughTheBridge) {
    ASSERT_TRUE(wait_for_chrome("main"));
    // The value is the text "[]", not an array, and must come back as that same text.
    ASSERT_TRUE(invoke_from("main", "store_set", {{"key", "recents"}, {"value", "[]"}}));
    EXPECT_EQ(invoke_from("main", "store_get", {{"key", "recents"}}).value(), "[]");
    // A key that was never set is a successful answer of null, not a failure, so a caller can tell
    // it from a refused key.
    EXPECT_EQ(invoke_from("main", "store_get", {{"key", "never-set"}}).value(), nullptr);

    // The key ends up in a file name (the key "recents" gives vessaro-recents.json), so one with
    // path parts in it must be refused.
    auto refused = invoke_from("main", "store_set", {{"key", "../x"}, {"value", "v"}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "invalid store key");
    // The message has to name the command, the argument and both the expected and the actual type.
    auto mistyped = invoke_from("main", "store_get", {{"key", 5}});
    ASSERT_FALSE(mistyped);
    EXPECT_EQ(mistyped.error(), "store_get: argument \"key\" must be a string, not a number");
    auto unknown = invoke_from("main", "no_such_command", Json::object());
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "unknown command \"no_such_command\"");

    // The launch was journaled at start-up; a recorded event follows it and can be acknowledged.
    ASSERT_TRUE(invoke_from("main", "telemetry_record", {{"kind", "test"}, {"data", {{"n", 1}}}}));
    auto lines = invoke_from("main", "telemetry_peek", {{"limit", 10}});
    ASSERT_TRUE(lines) << lines.error();
    // At least the launch and the event just recorded must be there; the first and last entries
    // are read below.
    ASSERT_GE(lines->size(), 2u);
    // Each entry is a line of JSON text inside the JSON reply, so it has to be parsed a second
    // time.
    auto launch = parse_json((*lines)[0].get<std::string>());
    ASSERT_TRUE(launch);
    EXPECT_EQ((*launch)["kind"], "launch");
    EXPECT_EQ((*launch)["data"]["os"], "linux");
    auto recorded = parse_json(lines->back().get<std::string>());
    ASSERT_TRUE(recorded);
    EXPECT_EQ((*recorded)["kind"], "test");
    ASSERT_TRUE(invoke_from("main", "telemetry_ack", {{"ids", {(*recorded)["id"]}}}));
    // The count drops by exactly one, for the one id acknowledged. This needs a journal that fits
    // within the limit of 10: a fuller one could fill the second peek again.
    EXPECT_EQ(invoke_from("main", "telemetry_peek", {{"limit", 10}})->size(), lines->size() - 1);
}

// What the browser keeps for the user is for the user's eyes only: its data and cache
// directories (its own and the chrome web context's) rwx------, its files rw-------.
TEST(AppCommands, TheProfileIsReadableByTheUserAlone) {
    ASSERT_TRUE(wait_for_chrome("main"));
    // Storing a value makes sure vessaro-recents.json exists, so the test also works when it is
    // run alone.
    ASSERT_TRUE(invoke_from("main", "store_set", {{"key", "recents"}, {"value", "[]"}}));
    const auto data = browser().app.data_dir();
    const auto cache = browser().app.cache_dir();
    ASSERT_TRUE(data && cache);
    for (const auto& directory : {*data, *data / "chrome", *cache / "chrome"}) {
        // The modes are octal and compared whole: a missing owner bit fails the test just as an
        // extra group bit does.
        EXPECT_EQ(mode_of(directory), 0700u) << directory;
    }
    for (const char* file :
         {"vessaro-recents.json", "vessaro-diagnostics.jsonl", "vessaro-session.lock"}) {
        EXPECT_EQ(mode_of(*data / file), 0600u) << file;
    }
}

TEST(Events, ArriveInOrderIncludingThoseSentWhileThePageLoads) {
    shell::WindowSpec spec;
    spec.label = "win-900";
    spec.title = "Events";
    spec.inner_size = {400, 300};
    ASSERT_TRUE(browser().windows.create_window(spec));
    // These 500 are sent straight after the window is created, without waiting for its page, so
    // they have to be kept until the page can take them.
    for (int i = 0; i < 500; ++i) {
        browser().events.emit_to("win-900", "test://seq", i);
    }
    ASSERT_TRUE(wait_for_chrome("win-900"));
    // The second half goes to a page that is ready. Number 500 must still come right after 499, so
    // kept events may not be overtaken by direct ones.
    for (int i = 500; i < 1000; ++i) {
        browser().events.emit_to("win-900", "test://seq", i);
    }
    // The listener is added only after everything was sent. It resolves at the thousandth event,
    // or after ten seconds with what it has, so a lost event shows as a short list instead of a
    // hang.
    auto received = call_async("win-900", R"(
        return await new Promise((resolve) => {
            const got = [];
            window.__VESSARO_SHELL__.listen('test://seq', (e) => {
                got.push(e.payload);
                if (got.length === 1000) resolve(got);
            });
            setTimeout(() => resolve(got), 10000);
        });
    )");
    ASSERT_TRUE(received) << received.error();
    // Checked before the loop, which indexes the list up to 999.
    ASSERT_EQ(received->size(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ((*received)[static_cast<size_t>(i)], i);
    }
    browser().windows.close_window("win-900");
    EXPECT_TRUE(wait_until([] { return !browser().windows.has_window("win-900"); }));
}

TEST(Events, ToAnUnknownLabelAreDropped) {
    ASSERT_TRUE(wait_for_chrome("main"));
    shell::WindowSpec second;
    second.label = "win-901";
    second.title = "Second chrome";
    second.inner_size = {400, 300};
    ASSERT_TRUE(browser().windows.create_window(second));
    ASSERT_TRUE(wait_for_chrome("win-901"));
    // A tab whose page would catch an event handed to it the way chrome pages get theirs.
    LoopbackServer server;
    // The page defines the dispatch function itself, so an event wrongly handed to this tab would
    // be caught in a list rather than fail unseen.
    server.set_html("/trap", R"(<!doctype html><title>trap</title><script>
        window.caught = [];
        window.__VESSARO_BRIDGE_DISPATCH__ = (batch) => { window.caught.push(batch); };
        </script>)");
    shell::ChildWebViewSpec tab;
    tab.label = "tab-events";
    tab.url = server.url("/trap");
    tab.bounds = {0, 40, 400, 300};
    ASSERT_TRUE(browser().web_views.add_child_web_view("main", tab));
    // Until the page's script has run there is no trap, and an event sent earlier would leave no
    // trace, so nothing is emitted before this holds.
    ASSERT_TRUE(wait_until([] {
        auto ready = eval("tab-events", "Array.isArray(window.caught)", 2s);
        return ready && *ready == Json(true);
    }));

    const std::string chromes[] = {"main", "win-901"};
    // Besides an unknown name these are a tab's label, an empty one, one in the wrong case and one
    // with a trailing blank: labels must match exactly. The label is also the payload, so a
    // failure shows which one got through.
    for (const char* label : {"nobody", "tab-events", "", "MAIN", "main "}) {
        browser().events.emit_to(label, "test://dropped", label);
    }
    browser().events.emit_all("test://all", "everyone");
    for (const std::string& chrome : chromes) {
        browser().events.emit_to(chrome, "test://marker", chrome);
    }
    // A chrome gets its events in the order they were sent, and its page keeps the events of a
    // name nobody listens to yet for the first listener: once its marker is in, everything sent
    // to it before the marker is in too.
    for (const std::string& chrome : chromes) {
        // The marker's listener is added last because it resolves the promise. The other two must
        // be listening by then, or the kept events would not yet be in their lists.
        auto seen = call_async(chrome, R"(
            const shell = window.__VESSARO_SHELL__;
            const seen = { dropped: [], all: [] };
            shell.listen('test://dropped', (e) => seen.dropped.push(e.payload));
            shell.listen('test://all', (e) => seen.all.push(e.payload));
            return await new Promise((resolve) => {
                shell.listen('test://marker', (e) => resolve(Object.assign(seen, { marker: e.payload })));
            });
        )");
        ASSERT_TRUE(seen) << chrome << ": " << seen.error();
        EXPECT_EQ((*seen)["marker"], chrome);
        // A list of exactly one entry: the broadcast reaches each chrome once, not twice.
        EXPECT_EQ((*seen)["all"], Json::array({"everyone"})) << chrome;
        EXPECT_EQ((*seen)["dropped"], Json::array()) << chrome;
    }
    // Scripts run in a web view in the order they were sent: anything handed to the tab went in
    // before this.
    auto caught = eval("tab-events", "window.caught");
    ASSERT_TRUE(caught) << caught.error();
    EXPECT_EQ(*caught, Json::array());

    browser().web_views.close_web_view("tab-events");
    browser().windows.close_window("win-901");
    EXPECT_TRUE(wait_until([] {
        return !browser().web_views.has_web_view("tab-events") &&
               !browser().windows.has_window("win-901");
    }));
}

// Gives each test its own server with the same pages and records how the loads of its tabs end.
// GoogleTest builds a new fixture object for every test, so no recorded load carries over from one
// to the next.
class AccessRule : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(wait_for_chrome("main"));
        // The page looks for the bridge from a script in its own markup, so the result tells what
        // was there while the page was still loading.
        m_server.set_html("/page", R"(<!doctype html><title>tab</title>
            <script>
              window.result = {
                handler: typeof (window.webkit && window.webkit.messageHandlers &&
                                 window.webkit.messageHandlers.vessaro),
                bridge: typeof window.__VESSARO_SHELL__,
                dispatch: typeof window.__VESSARO_BRIDGE_DISPATCH__,
              };
            </script>)");
        m_server.set_html("/framed", "<p>framed</p>");
        m_server.set_html("/navigated", "<p>navigated</p>");
        m_server.set_html("/opened", "<p>opened</p>");
    }

    // The callbacks hold a pointer to this fixture. A test that opens a tab must therefore close
    // it and wait until it is gone before it ends, or a late load would write to a destroyed
    // object.
    void open_tab(const std::string& label, const std::string& url) {
        shell::ChildWebViewSpec spec;
        spec.label = label;
        spec.url = url;
        spec.bounds = {0, 40, 400, 300};
        spec.on_page_load = [this](shell::PageLoadPhase phase, const std::string& page) {
            if (phase == shell::PageLoadPhase::Finished) {
                note_load("finished " + page);
            }
        };
        spec.on_load_failed = [this](const std::string& page, const std::string& error) {
            note_load("failed " + page + ": " + error);
        };
        ASSERT_TRUE(browser().web_views.add_child_web_view("main", spec));
    }

    // The ends of the tabs' loads, "finished URL" or "failed URL: error", in order.
    std::vector<std::string> loads() {
        // Returns a copy, so callers can walk the list without holding the lock while more loads
        // are recorded.
        std::lock_guard lock(m_loads_mutex);
        return m_loads;
    }
    // Either ending counts, since a refused load may be reported as finished or as failed. The ":
    // " after the URL keeps a failure of /page2 from matching /page.
    bool load_ended(const std::string& url) {
        for (const std::string& load : loads()) {
            if (load == "finished " + url || load.starts_with("failed " + url + ": ")) {
                return true;
            }
        }
        return false;
    }

    LoopbackServer m_server;

private:
    void note_load(std::string load) {
        std::lock_guard lock(m_loads_mutex);
        m_loads.push_back(std::move(load));
    }

    std::mutex m_loads_mutex;
    std::vector<std::string> m_loads;
};

TEST_F(AccessRule, TabPagesHaveNoBridge) {
    open_tab("tab-access", m_server.url("/page"));
    // Waits for the page's own script to have run; before that there is no result to read.
    ASSERT_TRUE(wait_until([] {
        auto loaded = eval("tab-access", "!!window.result", 2s);
        return loaded && *loaded == Json(true);
    }));
    auto result = eval("tab-access", "window.result");
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ((*result)["handler"], "undefined");
    EXPECT_EQ((*result)["bridge"], "undefined");
    EXPECT_EQ((*result)["dispatch"], "undefined");

    // The built-in pages are not reachable from a tab either: the load ends without them and the
    // tab stays on its page.
    const std::string built_in = "vessaro://app/index.html";
    browser().web_views.navigate("tab-access", built_in);
    ASSERT_TRUE(wait_until([&] { return load_ended(built_in); }))
        << testing::PrintToString(loads());
    auto after = eval("tab-access", "[location.href, typeof window.__VESSARO_SHELL__]");
    ASSERT_TRUE(after) << after.error();
    EXPECT_EQ((*after)[0], m_server.url("/page")) << testing::PrintToString(loads());
    EXPECT_EQ((*after)[1], "undefined");
    browser().web_views.close_web_view("tab-access");
    EXPECT_TRUE(wait_until([] { return !browser().web_views.has_web_view("tab-access"); }));

    // The wrapper in main logs a caller before it looks at the command, so even a request that was
    // refused afterwards would show up here.
    std::lock_guard lock(observed().mutex);
    for (const auto& caller : observed().command_callers) {
        EXPECT_NE(caller, "tab-access");
    }
}

TEST_F(AccessRule, ChromePagesLoadNoForeignFramesNavigationsOrWindows) {
    // Tries a frame, a new window and a navigation in one script. Setting location.href does not
    // stop the script, so it still returns true. The URLs are written as JSON text, which makes
    // them quoted JavaScript strings.
    auto started = eval("main",
                        "(() => {"
                        "const frame = document.createElement('iframe');"
                        "frame.src = " +
                            to_json_text(m_server.url("/framed")) +
                            ";"
                            "document.body.appendChild(frame);"
                            "window.open(" +
                            to_json_text(m_server.url("/opened")) +
                            ");"
                            "location.href = " +
                            to_json_text(m_server.url("/navigated")) +
                            ";"
                            "return true; })()");
    ASSERT_TRUE(started) << started.error();
    // Nothing announces a load that did not happen, so the test gives the three attempts time to
    // reach the server and then expects no request at all.
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(m_server.requested_paths().empty());
    EXPECT_EQ(current_url("main"), "vessaro://app/index.html");
    EXPECT_EQ(browser().windows.window_labels(), std::vector<std::string>{"main"});
    // The page stays the chrome, and its bridge keeps working.
    auto echoed = invoke_from("main", "test_echo", Json{{"still", true}});
    ASSERT_TRUE(echoed) << echoed.error();
    // The one iframe element is still in the page, which proves that the script ran and that only
    // the frame's load was kept back.
    EXPECT_EQ(eval("main", "document.querySelectorAll('iframe').length").value(), 1);
}

TEST(SingleInstance, ASecondLaunchActivatesTheRunningBrowser) {
    ASSERT_TRUE(wait_for_chrome("main"));
    // The counter runs through the whole test program, so the test compares with its value from
    // before the launch rather than with 1.
    const int before = [] {
        std::lock_guard lock(observed().mutex);
        return observed().reopens_with_visible_window;
    }();
    int status = -1;
    const char* argv[] = {VESSARO_BINARY, nullptr};
    // Waits for the second process to exit, so that process must hand over and end by itself,
    // successfully. The cast is needed because GLib's parameter is not const; the list must end
    // with a null pointer.
    ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr,
                             nullptr, nullptr, nullptr, &status, nullptr));
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr));
    EXPECT_TRUE(wait_until([before] {
        std::lock_guard lock(observed().mutex);
        return observed().reopens_with_visible_window == before + 1;
    }));
    EXPECT_EQ(browser().windows.window_labels(), std::vector<std::string>{"main"});
}

}  // namespace
}  // namespace vessaro::test

int main(int argc, char** argv) {
    using namespace vessaro;
    return test::run_browser_tests(argc, argv, [](shell::ApplicationSetup& setup) {
        // The application's handler is copied out before the field is overwritten; the wrapper
        // calls this copy, since calling the field would call itself.
        auto events = setup.on_run_event;
        setup.on_run_event = [events](shell::Shell& shell, const shell::RunEvent& event) {
            if (auto* reopen = std::get_if<shell::RunEvent::Reopen>(&event.event)) {
                std::lock_guard lock(test::observed().mutex);
                // Counts only activations that found a visible window. The event is passed on
                // below in any case, so the browser still reacts as usual.
                test::observed().reopens_with_visible_window += reopen->has_visible_windows ? 1 : 0;
            }
            if (events) {
                events(shell, event);
            }
        };
        auto commands = setup.on_command;
        setup.on_command = [commands](shell::Shell& shell, shell::CommandRequest request,
                                      shell::CommandReply reply) {
            {
                // The lock covers only the logging and is released before the command runs, so a
                // slow command does not hold up tests that read the record.
                std::lock_guard lock(test::observed().mutex);
                test::observed().command_callers.push_back(request.caller);
            }
            if (request.name == "test_echo") {
                reply.succeed(request.args);
            } else if (request.name == "test_fail") {
                reply.fail("it failed on purpose");
            } else if (commands) {
                // The request is moved only here, after its name has been compared; the
                // application's own commands pass through unchanged.
                commands(shell, std::move(request), std::move(reply));
            } else {
                reply.fail("unknown command " + request.name);
            }
        };
    });
}
