/*
 * Describes the menu bar as data and routes the chosen items back to the chrome. An item built
 * here carries either an action id or a standard kind; when one with an id is chosen, that same id
 * comes back to the handler, which picks the target window, tells tab context-menu entries from
 * menu-bar actions by their prefix, and emits the matching event. No state is kept between calls,
 * so the id string is the only link between building the menu and handling a choice.
 */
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

// The id has to be one that `ids::is_menu_action_id` accepts, since `on_menu_action` silently
// drops others and the item would then do nothing.
shell::MenuItem own(std::string_view id, const char* title, const char* accelerator,
                    std::vector<std::string> more_accelerators = {}) {
    return {Kind::Own, std::string(id), title, accelerator, std::move(more_accelerators)};
}

// Carries only the kind: with an empty id there is no action for `on_menu_action` to pass on.
shell::MenuItem standard(Kind kind) {
    return {kind, "", "", ""};
}

// An action whose answer puts the caret in the chrome belongs in this list; for the rest, such as
// reload, `on_menu_action` leaves the keyboard focus where it is.
constexpr std::array<std::string_view, 2> kChromeFocusActions = {ids::kNewTab, ids::kFocusAddress};

}  // namespace

// No accelerator appears twice in this table, and a new one should keep it so, or a key would name
// two actions. CmdOrCtrl+9 picks the last tab however many are open, so it is not a ninth "Tab"
// item.
std::vector<shell::Submenu> build_menu() {
    // Each item shows its first accelerator; the others work as well. The keys are the
    // application's accelerators, so they work while a page has the keyboard focus.
    return {
        {"Vessaro", {standard(Kind::About), standard(Kind::Separator), standard(Kind::Quit)}},
        {"File",
         {own(ids::kNewTab, "New Tab", "CmdOrCtrl+T"),
          own(ids::kNewWindow, "New Window", "CmdOrCtrl+N"),
          own(ids::kNewIncognitoWindow, "New Incognito Window", "CmdOrCtrl+Shift+N"),
          own(ids::kCloseTab, "Close Tab", "CmdOrCtrl+W"), standard(Kind::Separator),
          own(ids::kPrint, "Print…", "CmdOrCtrl+P")}},
        {"Edit",
         {standard(Kind::Undo), standard(Kind::Redo), standard(Kind::Separator),
          standard(Kind::Cut), standard(Kind::Copy), standard(Kind::Paste),
          standard(Kind::SelectAll), standard(Kind::Separator),
          own(ids::kFind, "Find", "CmdOrCtrl+F")}},
        {"History",
         {own(ids::kBack, "Back", "Alt+Left", {"CmdOrCtrl+["}),
          own(ids::kForward, "Forward", "Alt+Right", {"CmdOrCtrl+]"})}},
        {"View",
         {own(ids::kReload, "Reload", "F5", {"CmdOrCtrl+R"}),
          own(ids::kHardReload, "Force Reload", "CmdOrCtrl+F5", {"CmdOrCtrl+Shift+R"}),
          standard(Kind::Separator),
          own(ids::kZoomIn, "Zoom In", "CmdOrCtrl++", {"CmdOrCtrl+=", "CmdOrCtrl+KP_Add"}),
          own(ids::kZoomOut, "Zoom Out", "CmdOrCtrl+-", {"CmdOrCtrl+KP_Subtract"}),
          own(ids::kZoomReset, "Actual Size", "CmdOrCtrl+0", {"CmdOrCtrl+KP_0"}),
          standard(Kind::Separator), own(ids::kFocusAddress, "Focus Address Bar", "CmdOrCtrl+L"),
          standard(Kind::Separator), own(ids::kInspect, "Inspect Element", "CmdOrCtrl+Alt+I")}},
        {"Window",
         {standard(Kind::Minimize), standard(Kind::Separator),
          own(ids::kPrevTab, "Previous Tab", "CmdOrCtrl+PageUp",
              {"CmdOrCtrl+Shift+Tab", "CmdOrCtrl+Shift+["}),
          own(ids::kNextTab, "Next Tab", "CmdOrCtrl+PageDown",
              {"CmdOrCtrl+Tab", "CmdOrCtrl+Shift+]"}),
          standard(Kind::Separator), own(ids::kSelectTab1, "Tab 1", "CmdOrCtrl+1"),
          own(ids::kSelectTab2, "Tab 2", "CmdOrCtrl+2"),
          own(ids::kSelectTab3, "Tab 3", "CmdOrCtrl+3"),
          own(ids::kSelectTab4, "Tab 4", "CmdOrCtrl+4"),
          own(ids::kSelectTab5, "Tab 5", "CmdOrCtrl+5"),
          own(ids::kSelectTab6, "Tab 6", "CmdOrCtrl+6"),
          own(ids::kSelectTab7, "Tab 7", "CmdOrCtrl+7"),
          own(ids::kSelectTab8, "Tab 8", "CmdOrCtrl+8"),
          own(ids::kSelectLastTab, "Last Tab", "CmdOrCtrl+9")}},
    };
}

void on_menu_action(shell::Shell& shell, const std::string& id) {
    const std::string target = shell.windows.focused_window().value_or("main");
    // Entries of the tab context menu carry the chrome's own id after the prefix.
    if (id.starts_with(windows::kTabMenuIdPrefix)) {
        // Only the text after the prefix is sent. This branch returns before the
        // `is_menu_action_id` test because the chrome's ids need not be in that list, so they are
        // passed on unchecked.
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
