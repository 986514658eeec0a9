#pragma once

// Starting the shell: the application's identity, its configured window, its services and the
// hooks the browser installs. Toolkit-free, like shell.h.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace vessaro::shell {

// Checks for, downloads and installs updates; the chrome drives it through the bridge.
class UpdaterService {
public:
    virtual ~UpdaterService() = default;
    // The available update as {version, date, body}, or null when there is none.
    virtual Result<Json> check() = 0;
    // Downloads, verifies and installs the update found by the last check, for the next start.
    virtual Result<void> download_and_install() = 0;
};

// Which chrome web views may reach the native side. The access rule is checked by label and by
// the page each web view shows.
using BridgeAccessRule = std::function<bool(const std::string& label)>;

struct ApplicationSetup {
    std::string app_id;
    std::string display_name;
    std::string version;
    std::string description;
    WindowSpec main_window;
    BridgeAccessRule bridge_access;

    std::shared_ptr<UpdaterService> updater;
    // The program a relaunch starts: the file updates are installed to, resolved at start-up.
    // "/proc/self/exe" would not do: once an update has been renamed over the file, it names
    // the old program, which would find the same update again. Empty: the relaunch fails.
    std::filesystem::path relaunch_path;

    // Sees the first launch's arguments before the main window is built; it may adjust the
    // window and takes the arguments it used out of the list. What is left arrives as an
    // Arguments run event once the window exists. True when a page opens in the window's first
    // tab at once, before its chrome asks: the spare tab then starts before the chrome.
    std::function<bool(WindowSpec& main_window, std::vector<std::string>& args,
                       const std::string& cwd)>
        prepare_main_window;
    // The website-data store of the tab the main window's chrome is expected to ask for first:
    // with one, the shell starts a spare tab web view of that store (and so its web process)
    // beside the chrome, and keeps it for the first tab of that store for `spare_tab_keep`.
    std::optional<std::array<uint8_t, 16>> spare_tab_store;
    std::chrono::milliseconds spare_tab_keep{20000};
    // Runs once on the main thread after the main window exists.
    std::function<void(Shell&)> on_started;
    // Runs once on the main thread just before the main window is built: for work that the
    // window's first page waits for, so that it runs while the window is built.
    std::function<void(Shell&)> on_starting;
    // Every application run event, on the main thread.
    std::function<void(Shell&, const RunEvent&)> on_run_event;
    // Every request from a chrome web view that passes the access rule, on the delivery thread.
    std::function<void(Shell&, CommandRequest, CommandReply)> on_command;
    // The menu bar, built once, and the handler of its own items (and of context menus).
    std::function<std::vector<Submenu>(Shell&)> build_menu;
    std::function<void(Shell&, const std::string& id)> on_menu_action;
};

// A built application, ready to run.
class Application {
public:
    virtual ~Application() = default;
    virtual Shell& shell() = 0;
    // Runs the event loop until the application quits; returns the exit status.
    virtual int run(int argc, char** argv) = 0;
};

// Builds the application; fails with the toolkit's error text.
Result<std::unique_ptr<Application>> build_application(ApplicationSetup setup);

}  // namespace vessaro::shell
