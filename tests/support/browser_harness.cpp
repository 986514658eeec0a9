/*
 * Starts the browser with its event loop on the calling thread and runs the GoogleTest suite on a
 * second thread, which begins once the shell reports that it has started. The start hook also
 * publishes the shell through a file-level pointer, so the accessors and every helper built on
 * them are usable only from then on. Script helpers hand the shell a callback and block the test
 * thread on a future until the answer or a timeout. When the tests end, their thread asks the
 * application to quit, which lets the run return their status.
 */
#include "support/browser_harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "app/run.h"

namespace vessaro::test {

namespace {

shell::Shell* g_browser = nullptr;
shell::Application* g_application = nullptr;

using ScriptResult = Result<std::optional<std::string>>;

// Turns a callback-style evaluation into a blocking call. A script error stays an error, a missing
// value becomes JSON null, and any other text must parse as JSON.
Result<Json> wait_for_script(const std::function<void(std::function<void(ScriptResult)>)>& start,
                             std::chrono::milliseconds timeout) {
    // Shared with the callback, because a reply may arrive after the wait has timed out and this
    // function has returned.
    auto promise = std::make_shared<std::promise<ScriptResult>>();
    auto future = promise->get_future();
    start([promise](ScriptResult result) { promise->set_value(std::move(result)); });
    if (future.wait_for(timeout) != std::future_status::ready) {
        return Error{"timed out"};
    }
    ScriptResult result = future.get();
    if (!result) {
        return Error{result.error()};
    }
    if (!result.value()) {
        return Json(nullptr);
    }
    auto parsed = parse_json(**result);
    if (!parsed) {
        return Error{"the script's value is not JSON: " + **result};
    }
    return *parsed;
}

}  // namespace

int run_browser_tests(int argc, char** argv, std::function<void(shell::ApplicationSetup&)> adjust,
                      BrowserStart start) {
    ::testing::InitGoogleTest(&argc, argv);
    auto setup = app::make_application_setup(start.options);
    if (adjust) {
        adjust(setup);
    }
    // Stays 1 until the suite finishes, so a run that ends without reaching the tests counts as
    // failed.
    std::atomic<int> status{1};
    std::thread tests;
    // Taken after adjust has run, so a start hook installed there is kept and called first.
    auto started = setup.on_started;
    setup.on_started = [&, started](shell::Shell& shell) {
        if (started) {
            started(shell);
        }
        // Set before the thread is created, so the tests find the shell in place from their first
        // line.
        g_browser = &shell;
        tests = std::thread([&status, &shell] {
            status = RUN_ALL_TESTS();
            shell.app.quit();
        });
    };
    auto application = shell::build_application(std::move(setup));
    if (!application) {
        std::fprintf(stderr, "cannot build the browser: %s\n", application.error().c_str());
        return 1;
    }
    // Only the program's name and start.args reach the application. The closing null follows the
    // argv convention and is left out of the count: one extra argument gives three entries and a
    // count of 2.
    std::vector<char*> program{argv[0]};
    for (auto& arg : start.args) {
        program.push_back(arg.data());
    }
    program.push_back(nullptr);
    g_application = application->get();
    (*application)->run(static_cast<int>(program.size() - 1), program.data());
    if (tests.joinable()) {
        tests.join();
    }
    return status;
}

shell::Shell& browser() {
    return *g_browser;
}

shell::Application& application() {
    return *g_application;
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    // One last look after the deadline, so a condition that came true during the final sleep still
    // counts and a zero timeout still checks once.
    return condition();
}

Result<Json> eval(const std::string& label, const std::string& script,
                  std::chrono::milliseconds timeout) {
    return wait_for_script(
        [&](auto done) {
            browser().web_views.evaluate_script(label, shell::ScriptWorld::Page, script,
                                                std::move(done));
        },
        timeout);
}

Result<Json> eval_in_shell_world(const std::string& label, const std::string& script,
                                 std::chrono::milliseconds timeout) {
    return wait_for_script(
        [&](auto done) {
            browser().web_views.evaluate_script(label, shell::ScriptWorld::Shell, script,
                                                std::move(done));
        },
        timeout);
}

Result<Json> call_async(const std::string& label, const std::string& body,
                        std::chrono::milliseconds timeout) {
    return wait_for_script(
        [&](auto done) { browser().web_views.call_async_function(label, body, std::move(done)); },
        timeout);
}

bool wait_for_chrome(const std::string& label, std::chrono::milliseconds timeout) {
    return wait_until(
        [&] {
            // The short limit of its own keeps one unanswered script from using up the whole wait.
            // An error only means not ready yet.
            auto ready = eval(label,
                              "document.readyState === 'complete' && "
                              "typeof window.__VESSARO_SHELL__ === 'object'",
                              2s);
            return ready && *ready == Json(true);
        },
        timeout);
}

Result<Json> invoke_from(const std::string& label, const std::string& command, const Json& args) {
    // The reply travels back as JSON text: the engine's own conversion of script values does
    // not keep the order of object members.
    auto text =
        call_async(label, "return await window.__VESSARO_SHELL__.invoke(" + to_json_text(command) +
                              ", " + to_json_text(args) +
                              ").then((ok) => JSON.stringify({ ok: ok === undefined ? null : ok }),"
                              " (err) => JSON.stringify({ err: String(err) }));");
    if (!text) {
        return text;
    }
    // Anything but a string, such as null, becomes an empty reply and is reported as an error
    // below.
    auto reply = text->is_string() ? parse_json(text->get<std::string>()) : std::nullopt;
    if (!reply) {
        return Error{"the reply is not JSON text"};
    }
    // A rejected command arrives as {"err":"text"} and becomes an Error holding that text, while a
    // command that resolves with undefined arrives as {"ok":null}.
    if (reply->contains("err")) {
        return Error{(*reply)["err"].get<std::string>()};
    }
    return reply->contains("ok") ? (*reply)["ok"] : Json(nullptr);
}

}  // namespace vessaro::test
