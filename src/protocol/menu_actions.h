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
inline constexpr std::string_view kNewWindow = "new_window";
inline constexpr std::string_view kZoomIn = "zoom_in";
inline constexpr std::string_view kZoomOut = "zoom_out";
inline constexpr std::string_view kZoomReset = "zoom_reset";
// The tab at a place in the strip, 1 to 8, and the last one.
inline constexpr std::string_view kSelectTab1 = "select_tab_1";
inline constexpr std::string_view kSelectTab2 = "select_tab_2";
inline constexpr std::string_view kSelectTab3 = "select_tab_3";
inline constexpr std::string_view kSelectTab4 = "select_tab_4";
inline constexpr std::string_view kSelectTab5 = "select_tab_5";
inline constexpr std::string_view kSelectTab6 = "select_tab_6";
inline constexpr std::string_view kSelectTab7 = "select_tab_7";
inline constexpr std::string_view kSelectTab8 = "select_tab_8";
inline constexpr std::string_view kSelectLastTab = "select_last_tab";

inline constexpr std::array kMenuActionIds = {
    kNewTab,     kNewIncognitoWindow,
    kCloseTab,   kPrint,
    kFind,       kBack,
    kForward,    kReload,
    kHardReload, kFocusAddress,
    kInspect,    kPrevTab,
    kNextTab,    kNewWindow,
    kZoomIn,     kZoomOut,
    kZoomReset,  kSelectTab1,
    kSelectTab2, kSelectTab3,
    kSelectTab4, kSelectTab5,
    kSelectTab6, kSelectTab7,
    kSelectTab8, kSelectLastTab,
};

constexpr bool is_menu_action_id(std::string_view id) {
    return std::find(kMenuActionIds.begin(), kMenuActionIds.end(), id) != kMenuActionIds.end();
}

}  // namespace vessaro::protocol::menu_actions
