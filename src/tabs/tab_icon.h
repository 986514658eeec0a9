#pragma once

// A tab's page icon on its way to the chrome. The tab's own engine context loads the icon and
// the shell hands over its pixels as a PNG data URL; the tab's owner chrome hears of it through
// "tab://icon" and never loads the page's icon URL itself.

#include <functional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "tabs/tabs.h"

namespace vessaro::tabs {

// Whether `data` may go to the chrome as a tab's icon: empty (no icon), or a PNG data URL in
// base64 whose PNG is at most shell::kMaxIconPngBytes long.
bool is_tab_icon_data(std::string_view data);

// The "tab://icon" payload.
Json icon_payload(const std::string& tab_id, const std::string& data);

// The web view's `on_icon` handler for a tab: sends each acceptable icon to the chrome that
// owns the tab when it arrives.
std::function<void(const std::string& png_data_url)> icon_forwarder(Tabs& tabs, std::string tab_id);

}  // namespace vessaro::tabs
