#pragma once

// The ids of the application menu's own items. Choosing one sends its id to the chrome with
// "menu://action"; the chrome carries the action out as for its own shortcut. The menu bar
// takes its ids from here and the chrome's MENU_ACTION_IDS is generated from `kMenuActionIds`.

#include <algorithm>
#include <array>
#include <string_view>

namespace vessaro::protocol::menu_actions {

// One line per id, in the order of the generated list.
inline constexpr std::string_view kNewTab = "new_tab";
inline constexpr std::string_view kNewIncognitoWindow = "new_incognito_window";
inline constexpr std::string_view kCloseTab = "close_tab";
inline constexpr std::string_view kPrint = "print";
inline constexpr std::string_view kFind = "find";
inline constexpr std::string_view kBack = "back";
inline constexpr std::string_view kForward = "forward";
inline constexpr std::string_view kReload = "reload";
inline constexpr std::string_view kHardReload = "hard_reload";
inline constexpr std::string_view kFocusAddress = "focus_address";
inline constexpr std::string_view kInspect = "inspect";
inline constexpr std::string_view kPrevTab = "prev_tab";
inline constexpr std::string_view kNextTab = "next_tab";

inline constexpr std::array kMenuActionIds = {
    kNewTab, kNewIncognitoWindow, kCloseTab,     kPrint,   kFind,    kBack,    kForward,
    kReload, kHardReload,         kFocusAddress, kInspect, kPrevTab, kNextTab,
};

constexpr bool is_menu_action_id(std::string_view id) {
    return std::find(kMenuActionIds.begin(), kMenuActionIds.end(), id) != kMenuActionIds.end();
}

}  // namespace vessaro::protocol::menu_actions
