#include "app/menu_bar.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "windows/tab_menu.h"

namespace vessaro::app {

namespace {

using Kind = shell::MenuItem::Kind;

shell::MenuItem own(const char* id, const char* title, const char* accelerator) {
    return {Kind::Own, id, title, accelerator};
}

shell::MenuItem standard(Kind kind) {
    return {kind, "", "", ""};
}

constexpr std::array<std::string_view, 13> kActionIds = {
    "new_tab", "new_incognito_window", "close_tab",     "print",   "find",     "back",    "forward",
    "reload",  "hard_reload",          "focus_address", "inspect", "prev_tab", "next_tab"};

constexpr std::array<std::string_view, 2> kChromeFocusActions = {"new_tab", "focus_address"};

}  // namespace

std::vector<shell::Submenu> build_menu() {
    return {
        {"Vessaro", {standard(Kind::About), standard(Kind::Separator), standard(Kind::Quit)}},
        {"File",
         {own("new_tab", "New Tab", "CmdOrCtrl+T"),
          own("new_incognito_window", "New Incognito Window", "CmdOrCtrl+Shift+N"),
          own("close_tab", "Close Tab", "CmdOrCtrl+W"), standard(Kind::Separator),
          own("print", "Print…", "CmdOrCtrl+P")}},
        {"Edit",
         {standard(Kind::Undo), standard(Kind::Redo), standard(Kind::Separator),
          standard(Kind::Cut), standard(Kind::Copy), standard(Kind::Paste),
          standard(Kind::SelectAll), standard(Kind::Separator),
          own("find", "Find", "CmdOrCtrl+F")}},
        {"History", {own("back", "Back", "CmdOrCtrl+["), own("forward", "Forward", "CmdOrCtrl+]")}},
        {"View",
         {own("reload", "Reload", "CmdOrCtrl+R"),
          own("hard_reload", "Force Reload", "CmdOrCtrl+Shift+R"), standard(Kind::Separator),
          own("focus_address", "Focus Address Bar", "CmdOrCtrl+L"), standard(Kind::Separator),
          own("inspect", "Inspect Element", "CmdOrCtrl+Alt+I")}},
        {"Window",
         {standard(Kind::Minimize), standard(Kind::Separator),
          own("prev_tab", "Previous Tab", "CmdOrCtrl+Shift+["),
          own("next_tab", "Next Tab", "CmdOrCtrl+Shift+]")}},
    };
}

void on_menu_action(shell::Shell& shell, const std::string& id) {
    const std::string target = shell.windows.focused_window().value_or("main");
    // Entries of the tab context menu carry the chrome's own id after the prefix.
    if (id.starts_with(windows::kTabMenuIdPrefix)) {
        shell.events.emit_to(target, "menu://tab-action",
                             id.substr(windows::kTabMenuIdPrefix.size()));
        return;
    }
    if (std::find(kActionIds.begin(), kActionIds.end(), id) == kActionIds.end()) {
        return;
    }
    // These answer by putting the caret into the chrome (the address field);
    // when a page has the keyboard focus, the chrome has to take it first.
    if (std::find(kChromeFocusActions.begin(), kChromeFocusActions.end(), id) !=
        kChromeFocusActions.end()) {
        shell.windows.focus_chrome(target);
    }
    shell.events.emit_to(target, "menu://action", id);
}

}  // namespace vessaro::app
