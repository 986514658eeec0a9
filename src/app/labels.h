#pragma once

#include <string_view>

namespace vessaro::app {

// Browser windows: "main" and "win-" followed by a number.
bool is_browser_window_label(std::string_view label);

// Web views whose built-in pages may call native commands: browser windows and the overlay
// panels ("omni-", "menu-" and "tool-" labels).
bool is_chrome_label(std::string_view label);

// Tool panels: a label longer than four characters that begins with "tool-".
bool is_tool_panel_label(std::string_view label);

}  // namespace vessaro::app
