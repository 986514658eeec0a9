#pragma once

// The labels that name windows and web views, in one place: browser windows ("main", "win-" +
// number), the overlay panels that belong to them ("omni-", "menu-" and "tool-" + tool + "-"
// followed by the owner's label) and tab web views ("tab-" + tab id). A browser window's
// chrome web view carries its window's label.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vessaro::labels {

inline constexpr std::string_view kMainWindow = "main";

// "main", or "win-" followed by at least one decimal digit and nothing else.
bool is_browser_window_label(std::string_view label);
std::string browser_window_label(uint64_t number);

// Web views whose built-in pages may call native commands: browser windows and the overlay
// panels ("omni-", "menu-" and "tool-" labels).
bool is_chrome_label(std::string_view label);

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

// A tab's web view is labelled "tab-" followed by its id.
std::string tab_label(std::string_view id);

}  // namespace vessaro::labels
