#pragma once

// Where a tab dragged out of a window's strip landed, and handing it over to another window.
// The web view is never moved: the target window's chrome opens a new tab on the same page
// ("tab://adopt") and the source chrome closes its own.

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "protocol/wire.h"
#include "shell/shell.h"

namespace vessaro::windows {

// The band at the top of a window's content where its tab strip is, in logical pixels.
inline constexpr double kTabStripBand = 40;

// The pointer as the chrome saw it at the release, in logical screen pixels.
using CursorScreen = protocol::CursorScreen;

struct TabDropTarget {
    std::string target_label;
    bool is_tab_strip = false;
};

// {"targetLabel", "isTabStrip"}, or null without a target.
Json to_json(const std::optional<TabDropTarget>& target);

// A window the drop may land on, as read from the shell; what could not be read is absent.
struct DropWindow {
    std::string label;
    std::optional<shell::Point> inner_position;  // Physical.
    std::optional<shell::Size> inner_size;       // Physical.
    std::optional<double> scale;
};

struct DropQuery {
    std::string source_label;
    double source_scale = 1;
    // The pointer as the shell reads it now, in physical pixels.
    std::optional<shell::Point> live_cursor;
    std::optional<CursorScreen> cursor_screen;
    // In the order the walk meets them; the source is skipped by label.
    std::vector<DropWindow> windows;
};

// Decides the drop: the live pointer when there is one, else the chrome's (scaled to physical
// pixels by the source's scale); the first window whose content contains it (edges included)
// unless one has it in its tab-strip band, which wins at once. Appends the "[tab-drop]"
// diagnostic lines that describe the decision to `log`.
std::optional<TabDropTarget> decide_tab_drop(const DropQuery& query, std::vector<std::string>& log);

// Commands. Only browser windows are considered as targets: a panel cannot adopt a tab.
Result<Json> resolve_tab_drop(shell::Shell& shell, std::string source_label,
                              std::optional<CursorScreen> cursor_screen);
Result<Json> reattach_tab(shell::Shell& shell, std::string target_label, std::string url,
                          std::optional<std::string> title);

}  // namespace vessaro::windows
