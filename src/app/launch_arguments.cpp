/*
 * Turns command-line arguments into addresses and hands them to a window. Both entry points pass
 * each argument through the same conversion: the first launch writes one address into the main
 * window's init script before that window exists, while later launches send an event per address
 * to a window already open.
 */
#include "app/launch_arguments.h"

#include <filesystem>
#include <system_error>

#include "base/labels.h"
#include "base/url.h"
#include "protocol/events.h"
#include "windows/window_seed.h"

namespace vessaro::app {

namespace {

// A file: URL for an absolute path, with the characters a path may hold percent-encoded.
std::string file_url(const std::filesystem::path& path) {
    return "file://" + utf8_percent_encode(path.string(), PercentEncodeSet::Path);
}

}  // namespace

std::optional<std::string> address_from_argument(const std::string& argument,
                                                 const std::string& cwd) {
    if (argument.empty() || argument.front() == '-') {
        return std::nullopt;
    }
    // Text of these forms that fails to parse is not rejected; it falls through to the file check
    // and may be returned as typed. "example.com:8080" has no "://" and skips parsing altogether.
    if (argument.find("://") != std::string::npos || argument.starts_with("about:") ||
        argument.starts_with("data:")) {
        if (auto url = Url::parse(argument)) {
            return url->href();
        }
    }
    std::error_code error;
    std::filesystem::path path(argument);
    // With cwd "/home/u", "notes.html" becomes "/home/u/notes.html". An empty cwd leaves the path
    // relative, to be resolved against this process's own directory.
    if (path.is_relative() && !cwd.empty()) {
        path = std::filesystem::path(cwd) / path;
    }
    if (std::filesystem::exists(path, error)) {
        return file_url(std::filesystem::weakly_canonical(path, error));
    }
    return argument;
}

std::optional<tabs::EarlyTab> seed_main_window(shell::WindowSpec& main_window,
                                               std::vector<std::string>& args,
                                               const std::string& cwd, uint64_t nonce) {
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (auto address = address_from_argument(*it, cwd)) {
            auto early = tabs::plan_early_tab(*address, nonce);
            main_window.init_script = windows::tearoff_seed_statement(
                early ? early->url : *address, std::nullopt, false,
                early ? std::optional<std::string>(early->id) : std::nullopt);
            // The erase invalidates `it`, so the loop must end here. An empty result therefore has
            // two meanings: no address was found, or one was seeded and removed but cannot open
            // early.
            args.erase(it);
            return early;
        }
    }
    return std::nullopt;
}

void open_launch_arguments(shell::Shell& shell, const shell::RunEvent::Arguments& arguments) {
    std::string target = "main";
    // A focused window that is not a browser window does not count, so the target stays "main".
    if (auto focused = shell.windows.focused_window();
        focused && labels::is_browser_window_label(*focused)) {
        target = *focused;
    }
    bool opened = false;
    for (const auto& argument : arguments.args) {
        if (auto address = address_from_argument(argument, arguments.cwd)) {
            protocol::emit_to(shell.events, target, protocol::events::kTabOpenNew, *address);
            opened = true;
        }
    }
    // A launch holding only options or empty text leaves the focus alone.
    if (opened) {
        shell.windows.focus_window(target);
    }
}

}  // namespace vessaro::app
