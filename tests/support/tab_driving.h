#pragma once

// Driving tabs in the running browser (see browser_harness.h) as the chrome does: creating and
// closing them, reading the events their owner chrome receives, evaluating scripts in their
// pages, and watching the shell's polls of a page.

#include <sys/types.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/browser_harness.h"

namespace vessaro::test {

// The engine's web processes started under this test process, at any depth (the sandbox puts
// processes of its own in between).
std::set<pid_t> web_processes();

// Where the recording desktop handler of mail, phone and message links writes the URLs it is
// given, and the handler itself: the desktop's default for those kinds and for kinds the
// browser must never hand to the desktop. Install it from main(), before the browser starts.
std::filesystem::path external_log();
void install_recording_link_handler();

std::string read_file(const std::filesystem::path& path);

Json bounds(double x, double y, double width, double height);

// A PNG of one colour, `size` pixels square (an icon for test pages).
std::string solid_png(int size, double red, double green, double blue);

// Starts collecting the tab events a chrome page receives, by name, in arrival order.
void collect_events(const std::string& chrome);
Json events(const std::string& chrome, const std::string& name);
// The lifecycle payloads of one tab, and their phases.
std::vector<Json> lifecycle(const std::string& id, const std::string& chrome = "main");
std::vector<std::string> phases(const std::string& id, const std::string& chrome = "main");
bool has_ready_with(const std::string& id, const std::string& member, const std::string& value);

Result<Json> create_tab(const std::string& id, const std::string& url,
                        const std::string& chrome = "main", Json area = bounds(0, 80, 800, 600));
// Closes the tab and waits until its web view is gone.
void close(const std::string& id);

// The value of a script in the tab's page (its own world), or the error text in angle brackets.
Json in_tab(const std::string& id, const std::string& script);
// The same in the tab's shell script world, where the shell's own scripts run.
Json in_shell_world(const std::string& id, const std::string& script);
bool page_is(const std::string& id, const std::string& script, const Json& expected,
             std::chrono::milliseconds timeout = 15s);
// Waits until the tab shows the page at `path` (a new tab starts on an empty document).
bool loaded(const std::string& id, const std::string& path);

// Runs `work` on the main thread with the tab's engine view, after everything asked of the
// shell before; false when the tab is missing or the time ran out.
bool with_tab_view(const std::string& id, std::function<void(WebKitWebView*)> work);

// The shell's polls of the tab's current document, counted from the shell's own script world
// (where they run and the page cannot see them): start counting, the count so far (-1 when not
// counting), and waiting until `count` more have come.
bool watch_polls(const std::string& id);
int polls_seen(const std::string& id);
bool polls_pass(const std::string& id, int count);

// Prepares a content-blocking rule list of `entries` in the browser's real filter store and
// waits (at most a minute) for the engine's answer.
Result<void> prepare_in_store(const std::vector<std::string>& entries);

}  // namespace vessaro::test
