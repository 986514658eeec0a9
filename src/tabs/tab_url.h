#pragma once

// Where a tab's page is, on its way to the chrome: the address of the committed document and
// every later change of it (redirects, fragment jumps, history.pushState/replaceState), with
// whether the tab's history can go back or forward. The owner chrome hears of it through
// "tab://url" and keeps its address field and its Back and Forward buttons in step.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "tabs/tabs.h"

namespace vessaro::tabs {

// The longest address handed to the chrome; a page's longer one (a data: URL, a long query)
// is cut to this many bytes, never inside a UTF-8 sequence.
inline constexpr size_t kMaxReportedUrlBytes = 8192;

// The "tab://url" payload, with the address cut to kMaxReportedUrlBytes.
Json url_payload(const std::string& tab_id, const shell::PageAddress& address);

// The web view's `on_address` handler for a tab: sends each change to the chrome that owns
// the tab.
std::function<void(const shell::PageAddress&)> address_forwarder(Tabs& tabs, std::string tab_id);

}  // namespace vessaro::tabs
