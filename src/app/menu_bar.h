#pragma once

#include <string>
#include <vector>

#include "shell/shell.h"

namespace vessaro::app {

// The application menu bar: six submenus, built once.
std::vector<shell::Submenu> build_menu();

// Sends a chosen menu item to the chrome of the focused window ("main" when none has focus):
// the browser's own items as "menu://action", tab context-menu items as "menu://tab-action".
void on_menu_action(shell::Shell& shell, const std::string& id);

}  // namespace vessaro::app
