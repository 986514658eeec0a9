#pragma once

// `tab_owners`: which chrome owns each tab, so that a tab's events reach the window showing it.
// The one native record about tabs; the tabs themselves exist exactly as long as their web
// views do.

#include <string>

#include "base/json.h"
#include "shell/shell.h"

namespace vessaro::tabs {

// Written by create_tab (replacing an earlier entry) and close_tab, and by nothing else.
void record_tab_owner(const std::string& tab_id, const std::string& chrome);
void forget_tab_owner(const std::string& tab_id);

// The chrome label that owns the tab, or "main" when none is recorded.
std::string owner_chrome(const std::string& tab_id);

// Sends an event to the tab's owner chrome. Delivery failures are ignored, as for every event.
void emit_to_owner(shell::Shell& shell, const std::string& tab_id, const std::string& event,
                   Json payload);

}  // namespace vessaro::tabs
