#pragma once

// The labels of windows: browser windows ("main", "win-" + number) and the overlay panels
// that belong to them ("omni-", "menu-" and "tool-" + tool + "-" followed by the owner's label).

#include <optional>
#include <string>
#include <string_view>

namespace vessaro::windows {

// "main", or "win-" followed by at least one decimal digit and nothing else.
bool is_browser_window_label(std::string_view label);

// A label longer than four characters that begins with "tool-" (so "tool-" itself is one).
bool is_tool_panel_label(std::string_view label);

std::string omnibox_panel_label(std::string_view owner);
std::string menu_panel_label(std::string_view owner);
std::string tool_panel_label(std::string_view tool, std::string_view owner);

// Tool names end at the first "-" of a tool panel's label, so they contain none; the owner's
// label may.
bool is_valid_tool_name(std::string_view tool);

struct ToolPanelName {
    std::string tool;
    std::string owner;
};

// Splits a tool panel's label after "tool-" at the first "-"; nothing when there is none.
std::optional<ToolPanelName> split_tool_panel_label(std::string_view label);

}  // namespace vessaro::windows
