// The shell as the chrome and the tabs see it: the main window, its built-in page, the command
// bridge, events, the access rule and single-instance activation.

#include <glib.h>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "support/browser_harness.h"
#include "support/loopback_server.h"

namespace vessaro::test {
namespace {

struct Observed {
    std::mutex mutex;
    std::vector<std::string> command_callers;
    int reopens_with_visible_window = 0;
};

Observed& observed() {
    static Observed instance;
    return instance;
}

std::string current_url(const std::string& label) {
    return browser().web_view_url(label).value_or("");
}

TEST(MainWindow, HasItsTitleAndInnerSize) {
    ASSERT_TRUE(wait_for_chrome("main"));
    EXPECT_EQ(browser().window_title("main"), "Vessaro");
    ASSERT_TRUE(wait_until([] {
        auto size = browser().window_inner_size("main");
        return size && size->width == 1280 && size->height == 820;
    }));
}

TEST(MainWindow, CannotBeMadeSmallerThanItsMinimumSize) {
    ASSERT_TRUE(wait_for_chrome("main"));
    browser().set_window_size("main", {300, 200}, shell::Unit::Logical);
    // The window manager settles the size asynchronously; it never goes below the minimum.
    EXPECT_TRUE(wait_until(
        [] {
            auto size = browser().window_inner_size("main");
            return size && size->width == 680 && size->height == 480;
        },
        5s));
    browser().set_window_size("main", {1280, 820}, shell::Unit::Logical);
    EXPECT_TRUE(wait_until([] {
        auto size = browser().window_inner_size("main");
        return size && size->width == 1280;
    }));
}

TEST(MainWindow, ShowsTheBuiltInChromePage) {
    ASSERT_TRUE(wait_for_chrome("main"));
    EXPECT_EQ(current_url("main"), "vessaro://app/index.html");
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
    Json args = {{"text", "héllo"}, {"n", 3}};
    auto echoed = invoke_from("main", "test_echo", args);
    ASSERT_TRUE(echoed) << echoed.error();
    EXPECT_EQ(*echoed, args);

    auto failed = invoke_from("main", "test_fail", Json::object());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "it failed on purpose");
}

TEST(CommandBridge, AnswersRequestsInTheOrderTheyArrived) {
    ASSERT_TRUE(wait_for_chrome("main"));
    auto order = call_async("main", R"(
        const calls = [];
        for (let i = 0; i < 200; i++) calls.push(window.__VESSARO_SHELL__.invoke('test_echo', { i }));
        const replies = await Promise.all(calls);
        return replies.every((reply, i) => reply.i === i);
    )");
    ASSERT_TRUE(order) << order.error();
    EXPECT_EQ(*order, true);
}

TEST(AppCommands, StoreAndJournalWorkThroughTheBridge) {
    ASSERT_TRUE(wait_for_chrome("main"));
    ASSERT_TRUE(invoke_from("main", "store_set", {{"key", "recents"}, {"value", "[]"}}));
    EXPECT_EQ(invoke_from("main", "store_get", {{"key", "recents"}}).value(), "[]");
    EXPECT_EQ(invoke_from("main", "store_get", {{"key", "never-set"}}).value(), nullptr);

    auto refused = invoke_from("main", "store_set", {{"key", "../x"}, {"value", "v"}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "invalid store key");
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
    ASSERT_GE(lines->size(), 2u);
    auto launch = parse_json((*lines)[0].get<std::string>());
    ASSERT_TRUE(launch);
    EXPECT_EQ((*launch)["kind"], "launch");
    EXPECT_EQ((*launch)["data"]["os"], "linux");
    auto recorded = parse_json(lines->back().get<std::string>());
    ASSERT_TRUE(recorded);
    EXPECT_EQ((*recorded)["kind"], "test");
    ASSERT_TRUE(invoke_from("main", "telemetry_ack", {{"ids", {(*recorded)["id"]}}}));
    EXPECT_EQ(invoke_from("main", "telemetry_peek", {{"limit", 10}})->size(), lines->size() - 1);
}

TEST(Events, ArriveInOrderIncludingThoseSentWhileThePageLoads) {
    shell::WindowSpec spec;
    spec.label = "win-900";
    spec.title = "Events";
    spec.inner_size = {400, 300};
    ASSERT_TRUE(browser().create_window(spec));
    for (int i = 0; i < 500; ++i) {
        browser().emit_to("win-900", "test://seq", i);
    }
    ASSERT_TRUE(wait_for_chrome("win-900"));
    for (int i = 500; i < 1000; ++i) {
        browser().emit_to("win-900", "test://seq", i);
    }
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
    ASSERT_EQ(received->size(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ((*received)[static_cast<size_t>(i)], i);
    }
    browser().close_window("win-900");
    EXPECT_TRUE(wait_until([] { return !browser().has_window("win-900"); }));
}

TEST(Events, ToAnUnknownLabelAreDropped) {
    browser().emit_to("nobody", "test://x", 1);
    browser().emit_all("test://all", "everyone");
    ASSERT_TRUE(wait_for_chrome("main"));
    auto got = call_async("main", R"(
        return await new Promise((resolve) => {
            window.__VESSARO_SHELL__.listen('test://all', (e) => resolve(e.payload));
        });
    )");
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(*got, "everyone");
}

class AccessRule : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(wait_for_chrome("main"));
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

    void open_tab(const std::string& label, const std::string& url) {
        shell::ChildWebViewSpec spec;
        spec.label = label;
        spec.url = url;
        spec.bounds = {0, 40, 400, 300};
        ASSERT_TRUE(browser().add_child_web_view("main", spec));
    }

    LoopbackServer m_server;
};

TEST_F(AccessRule, TabPagesHaveNoBridge) {
    open_tab("tab-access", m_server.url("/page"));
    ASSERT_TRUE(wait_until([] {
        auto loaded = eval("tab-access", "!!window.result", 2s);
        return loaded && *loaded == Json(true);
    }));
    auto result = eval("tab-access", "window.result");
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ((*result)["handler"], "undefined");
    EXPECT_EQ((*result)["bridge"], "undefined");
    EXPECT_EQ((*result)["dispatch"], "undefined");

    // The built-in pages are not reachable from a tab either.
    browser().navigate("tab-access", "vessaro://app/index.html");
    std::this_thread::sleep_for(1s);
    auto after = eval("tab-access", "[location.href, typeof window.__VESSARO_SHELL__]");
    ASSERT_TRUE(after) << after.error();
    EXPECT_EQ((*after)[1], "undefined");
    browser().close_web_view("tab-access");
    EXPECT_TRUE(wait_until([] { return !browser().has_web_view("tab-access"); }));

    std::lock_guard lock(observed().mutex);
    for (const auto& caller : observed().command_callers) {
        EXPECT_NE(caller, "tab-access");
    }
}

TEST_F(AccessRule, ChromePagesLoadNoForeignFramesNavigationsOrWindows) {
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
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(m_server.requested_paths().empty());
    EXPECT_EQ(current_url("main"), "vessaro://app/index.html");
    EXPECT_EQ(browser().window_labels(), std::vector<std::string>{"main"});
    // The page stays the chrome, and its bridge keeps working.
    auto echoed = invoke_from("main", "test_echo", Json{{"still", true}});
    ASSERT_TRUE(echoed) << echoed.error();
    EXPECT_EQ(eval("main", "document.querySelectorAll('iframe').length").value(), 1);
}

TEST(SingleInstance, ASecondLaunchActivatesTheRunningBrowser) {
    ASSERT_TRUE(wait_for_chrome("main"));
    const int before = [] {
        std::lock_guard lock(observed().mutex);
        return observed().reopens_with_visible_window;
    }();
    int status = -1;
    const char* argv[] = {VESSARO_BINARY, nullptr};
    ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr,
                             nullptr, nullptr, nullptr, &status, nullptr));
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr));
    EXPECT_TRUE(wait_until([before] {
        std::lock_guard lock(observed().mutex);
        return observed().reopens_with_visible_window == before + 1;
    }));
    EXPECT_EQ(browser().window_labels(), std::vector<std::string>{"main"});
}

}  // namespace
}  // namespace vessaro::test

int main(int argc, char** argv) {
    using namespace vessaro;
    return test::run_browser_tests(argc, argv, [](shell::ApplicationSetup& setup) {
        auto events = setup.on_run_event;
        setup.on_run_event = [events](shell::Shell& shell, const shell::RunEvent& event) {
            if (auto* reopen = std::get_if<shell::RunEvent::Reopen>(&event.event)) {
                std::lock_guard lock(test::observed().mutex);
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
                std::lock_guard lock(test::observed().mutex);
                test::observed().command_callers.push_back(request.caller);
            }
            if (request.name == "test_echo") {
                reply.succeed(request.args);
            } else if (request.name == "test_fail") {
                reply.fail("it failed on purpose");
            } else if (commands) {
                commands(shell, std::move(request), std::move(reply));
            } else {
                reply.fail("unknown command " + request.name);
            }
        };
    });
}
