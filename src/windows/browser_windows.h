#pragma once

// Browser windows: opening further normal and private windows (labels "win-" + number from
// the window manager's `next_window_number`), bringing a browser window back when the application
// is reopened with none visible, and listing the other browser windows as move targets for tabs.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "shell/shell.h"
#include "windows/window_manager.h"

namespace vessaro::windows {

inline constexpr shell::Size kBrowserWindowSize{1280, 820};
inline constexpr shell::Size kBrowserWindowMinimumSize{680, 480};
inline constexpr const char* kBrowserWindowTitle = "Vessaro";
inline constexpr const char* kPrivateWindowTitle = "Vessaro Private";

// A browser window: the chrome's index page at the standard inner and minimum sizes.
shell::WindowSpec browser_window_spec(std::string label, std::string title,
                                      std::string init_script);

// Commands. `open_window` seeds the new window's first tab with `url` (and `title`);
// `open_incognito_window` opens a private window on a start tab.
Result<Json> open_window(WindowManager& windows, std::string url, std::optional<std::string> title);
Result<Json> open_incognito_window(WindowManager& windows);

// Shows and focuses "main" when it exists, else builds a new "main". Failures are ignored.
void reopen_browser_window(shell::Shell& shell);

struct WindowInfo {
    std::string label;
    std::string title;
};

// The browser windows other than `current`, sorted by label byte by byte; a blank title is
// replaced by the label. Overlay panels are left out: they cannot take a tab.
std::vector<WindowInfo> other_windows(shell::Shell& shell, const std::string& current);
Json to_json(const std::vector<WindowInfo>& windows);
Result<Json> list_other_windows(shell::Shell& shell, std::string current);

}  // namespace vessaro::windows
