#include "app/labels.h"

#include <algorithm>

namespace vessaro::app {

bool is_browser_window_label(std::string_view label) {
    if (label == "main") {
        return true;
    }
    if (!label.starts_with("win-") || label.size() == 4) {
        return false;
    }
    const std::string_view number = label.substr(4);
    return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_chrome_label(std::string_view label) {
    return label == "main" || label.starts_with("win-") || label.starts_with("omni-") ||
           label.starts_with("menu-") || label.starts_with("tool-");
}

bool is_tool_panel_label(std::string_view label) {
    return label.size() > 4 && label.starts_with("tool-");
}

}  // namespace vessaro::app
