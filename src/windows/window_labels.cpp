/*
 * Builds window labels, tells the kinds of window apart by them, and recovers tool and owner from
 * a tool panel's label. The split is only right for tool names without a dash; tool_panel_label
 * does not check that, so is_valid_tool_name has to be asked separately.
 */
#include "windows/window_labels.h"

#include <algorithm>

namespace vessaro::windows {

namespace {

constexpr std::string_view kToolPrefix = "tool-";

}  // namespace

bool is_browser_window_label(std::string_view label) {
    if (label == "main") {
        return true;
    }
    // A bare "win-" must be refused here, because all_of is true for an empty range.
    if (!label.starts_with("win-") || label.size() == 4) {
        return false;
    }
    const std::string_view number = label.substr(4);
    return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_tool_panel_label(std::string_view label) {
    return label.size() > 4 && label.starts_with(kToolPrefix);
}

std::string omnibox_panel_label(std::string_view owner) {
    return "omni-" + std::string(owner);
}

std::string menu_panel_label(std::string_view owner) {
    return "menu-" + std::string(owner);
}

std::string tool_panel_label(std::string_view tool, std::string_view owner) {
    return std::string(kToolPrefix) + std::string(tool) + "-" + std::string(owner);
}

bool is_valid_tool_name(std::string_view tool) {
    return !tool.empty() && tool.find('-') == std::string_view::npos;
}

std::optional<ToolPanelName> split_tool_panel_label(std::string_view label) {
    if (!label.starts_with(kToolPrefix)) {
        return std::nullopt;
    }
    const std::string_view rest = label.substr(kToolPrefix.size());
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos) {
        return std::nullopt;
    }
    // "tool-find-win-3" gives "find" and "win-3". Either part may be empty: "tool--main" gives an
    // empty tool name.
    return ToolPanelName{std::string(rest.substr(0, dash)), std::string(rest.substr(dash + 1))};
}

}  // namespace vessaro::windows
