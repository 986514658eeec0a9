#pragma once

// The tab context menu: the chrome decides the entries and what each id means; the shell
// shows them as a native menu at the pointer and hands the chosen id back to the chrome of the
// focused window ("menu://tab-action", through the application's menu handler).

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "protocol/wire.h"
#include "shell/shell.h"

namespace vessaro::windows {

// Native ids of the entries begin with this, so the menu handler tells them from the menu bar's.
inline constexpr std::string_view kTabMenuIdPrefix = "tabctx:";

// One entry as the chrome sends it. A separator ignores `id` and `label`.
using CtxMenuItem = protocol::CtxMenuItem;

std::vector<shell::ContextMenuItem> native_tab_menu(const std::vector<CtxMenuItem>& items);

// Command: pops the menu up over window `chrome` at the pointer, without waiting for a choice.
Result<Json> popup_tab_menu(shell::Shell& shell, std::string chrome,
                            std::vector<CtxMenuItem> items);

}  // namespace vessaro::windows
