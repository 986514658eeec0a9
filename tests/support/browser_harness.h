#pragma once

// Runs the real browser in the test process: the application runs its event loop on the
// main thread, and the GoogleTest suite runs on a second thread that drives it through the
// shell and through scripts evaluated in its web views.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/run.h"
#include "base/json.h"
#include "base/result.h"
#include "shell/application.h"

namespace vessaro::test {

using namespace std::chrono_literals;

// How the browser under test starts: the arguments of its command line (after the program's
// name) and what a run may change about start-up.
struct BrowserStart {
    std::vector<std::string> args;
    app::StartOptions options;
};

// Call from main(): builds the browser exactly as the program does, lets `adjust` change the
// setup (to observe hooks), runs the tests and returns their status.
int run_browser_tests(int argc, char** argv,
                      std::function<void(shell::ApplicationSetup&)> adjust = {},
                      BrowserStart start = {});

shell::Shell& browser();
// The running application (the GTK shell), for the few tests that need the engine itself.
shell::Application& application();

// Polls `condition` until it holds or the time runs out.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 15s);

// The value of a script evaluated in a web view, as JSON (null for undefined). The engine's
// conversion does not keep the order of object members.
Result<Json> eval(const std::string& label, const std::string& script,
                  std::chrono::milliseconds timeout = 15s);

// The same, evaluated in the shell's own script world of a tab (where the shell's probes run),
// out of the page's reach.
Result<Json> eval_in_shell_world(const std::string& label, const std::string& script,
                                 std::chrono::milliseconds timeout = 15s);

// The value an async function body settles with in a web view.
Result<Json> call_async(const std::string& label, const std::string& body,
                        std::chrono::milliseconds timeout = 15s);

// Waits until a chrome web view's page has loaded and its bridge is installed.
bool wait_for_chrome(const std::string& label, std::chrono::milliseconds timeout = 15s);

// Invokes a native command from a chrome web view's page, as the chrome does: the result, or
// the error text.
Result<Json> invoke_from(const std::string& label, const std::string& command, const Json& args);

}  // namespace vessaro::test
