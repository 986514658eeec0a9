#pragma once

// Menu accelerators, from the notation the menu bar is written in ("CmdOrCtrl+Shift+N", where
// CmdOrCtrl is Control here) to the toolkit's ("<Primary><Shift>n"). Pure text work, so it is
// tested without a display.

#include <string>
#include <string_view>

namespace vessaro::shell {

// Modifiers are "CmdOrCtrl", "CommandOrControl", "Ctrl", "Control", "Cmd" and "Command" (all
// the primary modifier), "Shift", "Alt" and "Option"; any other part is the key, the last one
// winning. A trailing "+" is the plus key itself. "[", "]", "+" and "-" become their key
// names, and a single character is lower-cased. Empty when there is no key.
std::string gtk_accelerator(std::string_view accelerator);

}  // namespace vessaro::shell
