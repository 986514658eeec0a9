/*
 * Sorts window and web view labels by their text alone; the browser-window and tool-panel tests
 * are forwarded to the windows namespace, and only the chrome test compares prefixes here.
 */
#include "app/labels.h"

#include "windows/window_labels.h"

namespace vessaro::app {

bool is_browser_window_label(std::string_view label) {
    return windows::is_browser_window_label(label);
}

bool is_chrome_label(std::string_view label) {
    return label == "main" || label.starts_with("win-") || label.starts_with("omni-") ||
           label.starts_with("menu-") || label.starts_with("tool-");
}

bool is_tool_panel_label(std::string_view label) {
    return windows::is_tool_panel_label(label);
}

}  // namespace vessaro::app
