#include "app/menu_bar.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "protocol/events.h"
#include "protocol/menu_actions.h"
#include "windows/tab_menu.h"

namespace vessaro::app {

namespace {

using Kind = shell::MenuItem::Kind;
namespace ids = protocol::menu_actions;

shell::MenuItem own(std::string_view id, const char* title, const char* accelerator) {
    return {Kind::Own, std::string(id), title, accelerator};
}

shell::MenuItem standard(Kind kind) {
    return {kind, "", "", ""};
}

constexpr std::array<std::string_view, 2> kChromeFocusActions = {ids::kNewTab, ids::kFocusAddress};

}  // namespace

std::vector<shell::Submenu> build_menu() {
    return {
        {"Vessaro", {standard(Kind::About), standard(Kind::Separator), standard(Kind::Quit)}},
        {"File",
         {own(ids::kNewTab, "New Tab", "CmdOrCtrl+T"),
          own(ids::kNewIncognitoWindow, "New Incognito Window", "CmdOrCtrl+Shift+N"),
          own(ids::kCloseTab, "Close Tab", "CmdOrCtrl+W"), standard(Kind::Separator),
          own(ids::kPrint, "Print…", "CmdOrCtrl+P")}},
        {"Edit",
         {standard(Kind::Undo), standard(Kind::Redo), standard(Kind::Separator),
          standard(Kind::Cut), standard(Kind::Copy), standard(Kind::Paste),
          standard(Kind::SelectAll), standard(Kind::Separator),
          own(ids::kFind, "Find", "CmdOrCtrl+F")}},
        {"History",
         {own(ids::kBack, "Back", "CmdOrCtrl+["), own(ids::kForward, "Forward", "CmdOrCtrl+]")}},
        {"View",
         {own(ids::kReload, "Reload", "CmdOrCtrl+R"),
          own(ids::kHardReload, "Force Reload", "CmdOrCtrl+Shift+R"), standard(Kind::Separator),
          own(ids::kFocusAddress, "Focus Address Bar", "CmdOrCtrl+L"), standard(Kind::Separator),
          own(ids::kInspect, "Inspect Element", "CmdOrCtrl+Alt+I")}},
        {"Window",
         {standard(Kind::Minimize), standard(Kind::Separator),
          own(ids::kPrevTab, "Previous Tab", "CmdOrCtrl+Shift+["),
          own(ids::kNextTab, "Next Tab", "CmdOrCtrl+Shift+]")}},
    };
}

void on_menu_action(shell::Shell& shell, const std::string& id) {
    const std::string target = shell.windows.focused_window().value_or("main");
    // Entries of the tab context menu carry the chrome's own id after the prefix.
    if (id.starts_with(windows::kTabMenuIdPrefix)) {
        protocol::emit_to(shell.events, target, protocol::events::kMenuTabAction,
                          id.substr(windows::kTabMenuIdPrefix.size()));
        return;
    }
    if (!ids::is_menu_action_id(id)) {
        return;
    }
    // These answer by putting the caret into the chrome (the address field);
    // when a page has the keyboard focus, the chrome has to take it first.
    if (std::find(kChromeFocusActions.begin(), kChromeFocusActions.end(), id) !=
        kChromeFocusActions.end()) {
        shell.windows.focus_chrome(target);
    }
    protocol::emit_to(shell.events, target, protocol::events::kMenuAction, id);
}

}  // namespace vessaro::app
