#pragma once

// Commands on one tab's page: navigation, history, reload, inspector, find and print.

#include <string>

#include "base/json.h"
#include "base/result.h"
#include "shell/shell.h"

namespace vessaro::tabs {

struct Tabs;

// Navigation, history steps and reloads mark the tab's navigation pending (see TabState), so
// that nothing of the page still shown is trusted while it is on its way out.

// Fails with "invalid url: " + url or "no tab " + id. The user agent follows at load start. A
// mail, phone or message address typed by the user goes to the desktop; the page stays.
Result<Json> navigate_tab(Tabs& tabs, std::string id, std::string url);
// These succeed, doing nothing when the tab is gone or there is nothing to do.
Result<Json> go_back(Tabs& tabs, std::string id);
Result<Json> go_forward(Tabs& tabs, std::string id);
// A hard reload loads the page and its resources again from the network, past the cache.
Result<Json> reload_tab(Tabs& tabs, std::string id, bool hard);
// Zooms the tab's page "in" or "out" one step, or "reset"s it to its own size; the level is
// kept for the page's site within the tab (tab_zoom.h). Fails on any other change; does
// nothing when the tab is gone.
Result<Json> zoom_tab(Tabs& tabs, std::string id, std::string change);
// Gives the tab's page the keyboard focus; nothing when the tab is gone.
Result<Json> focus_tab(shell::WebViews& web_views, std::string id);
Result<Json> open_devtools(shell::WebViews& web_views, std::string id);
// Replies at once; "tab://find-result" {tabId, found} goes to every listener when the engine
// has searched.
Result<Json> find_in_tab(shell::Shell& shell, std::string tab_id, std::string query, bool forward,
                         bool match_case);
Result<Json> print_tab(shell::WebViews& web_views, std::string tab_id);

}  // namespace vessaro::tabs
