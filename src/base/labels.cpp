/*
 * Builds and recognises the text labels of windows, panels and tabs, so that a label alone tells
 * what kind of view it names and, for a panel, who owns it. The functions keep no state and share
 * the prefixes below, which keeps builders and tests in agreement. Builders join their arguments
 * unchecked, so callers must pass suitable parts.
 */
#include "base/labels.h"

#include <algorithm>

namespace vessaro::labels {

namespace {

constexpr std::string_view kWindowPrefix = "win-";
constexpr std::string_view kOmniboxPrefix = "omni-";
constexpr std::string_view kMenuPrefix = "menu-";
constexpr std::string_view kToolPrefix = "tool-";
constexpr std::string_view kTabPrefix = "tab-";

}  // namespace

bool is_browser_window_label(std::string_view label) {
    if (label == kMainWindow) {
        return true;
    }
    // The bare prefix is refused here because all_of is true for an empty range.
    if (!label.starts_with(kWindowPrefix) || label.size() == kWindowPrefix.size()) {
        return false;
    }
    const std::string_view number = label.substr(kWindowPrefix.size());
    return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string browser_window_label(uint64_t number) {
    return std::string(kWindowPrefix) + std::to_string(number);
}

// Beyond browser windows only the prefix is tested, so "menu-" alone passes, while a "tab-" label
// fails.
bool is_chrome_label(std::string_view label) {
    return is_browser_window_label(label) || label.starts_with(kOmniboxPrefix) ||
           label.starts_with(kMenuPrefix) || label.starts_with(kToolPrefix);
}

bool is_tool_panel_label(std::string_view label) {
    return label.size() > 4 && label.starts_with(kToolPrefix);
}

std::string omnibox_panel_label(std::string_view owner) {
    return std::string(kOmniboxPrefix) + std::string(owner);
}

std::string menu_panel_label(std::string_view owner) {
    return std::string(kMenuPrefix) + std::string(owner);
}

// Check the tool name with is_valid_tool_name first: "find" and "win-2" give "tool-find-win-2",
// which splits back correctly, but "a-b" would come back as tool "a" and owner "b-win-2".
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
    // Either half may be empty: "tool--main" gives an empty tool and the owner "main".
    return ToolPanelName{std::string(rest.substr(0, dash)), std::string(rest.substr(dash + 1))};
}

std::string tab_label(std::string_view id) {
    return std::string(kTabPrefix) + std::string(id);
}

}  // namespace vessaro::labels
