#pragma once

// The tab registry's commands: creating, showing, placing and closing tab web views.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/url.h"
#include "shell/shell.h"
#include "tabs/tabs.h"

namespace vessaro::tabs {

// Every non-private tab keeps its website data in this one persistent store: the bytes of
// "VESSARO-BROWSER" followed by one byte of value 1.
std::array<uint8_t, 16> persistent_store_id();

// Builds a tab's web view and state, owned by `chrome`, loading `url`. An early tab (see
// early_tab.h) is built parked, its events held for the chrome's claim.
Result<void> build_tab(Tabs& tabs, const std::string& chrome, const std::string& id, const Url& url,
                       shell::Rect bounds, bool incognito, bool early);

// A tab the chrome asks for, or its claim of the early tab of that id.
Result<Json> create_tab(Tabs& tabs, std::string chrome, std::string id, std::string url,
                        shell::Rect bounds, bool incognito);
Result<Json> show_tab(shell::WebViews& web_views, std::string id, std::vector<std::string> ids,
                      shell::Rect bounds);
Result<Json> set_content_bounds(shell::WebViews& web_views, std::string active_id,
                                shell::Rect bounds);
Result<Json> close_tab(Tabs& tabs, std::string id);

}  // namespace vessaro::tabs
