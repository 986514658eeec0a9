#pragma once

// Menu accelerators, from the notation the menu bar is written in ("CmdOrCtrl+Shift+N", where
// CmdOrCtrl is Control here) to the toolkit's ("<Primary><Shift>n"). Pure text work, so it is
// tested without a display.

#include <string>
#include <string_view>

namespace vessaro::shell {

// Modifiers are "CmdOrCtrl", "CommandOrControl", "Ctrl", "Control", "Cmd" and "Command" (all
// the primary modifier), "Shift", "Alt" and "Option"; any other part is the key, the last one
// winning. A trailing "+" is the plus key itself. "[", "]", "+", "-" and "=" become their key
// names, "PageUp" and "PageDown" the toolkit's "Page_Up" and "Page_Down", a single character
// is lower-cased and any other key name (F5, Left, Tab, KP_Add) is the toolkit's own. Empty
// when there is no key.
std::string gtk_accelerator(std::string_view accelerator);

}  // namespace vessaro::shell
