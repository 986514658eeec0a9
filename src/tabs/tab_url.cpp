/*
 * Turns a page address into the JSON event a tab's owner chrome receives, and wraps that step in a
 * callback bound to one tab.
 */
#include "tabs/tab_url.h"

#include "base/text.h"
#include "protocol/events.h"

namespace vessaro::tabs {

Json url_payload(const std::string& tab_id, const shell::PageAddress& address) {
    return Json{{"tabId", tab_id},
                {"url", std::string(cut_utf8(address.url, kMaxReportedUrlBytes))},
                {"canGoBack", address.can_go_back},
                {"canGoForward", address.can_go_forward}};
}

std::function<void(const shell::PageAddress&)> address_forwarder(Tabs& tabs, std::string tab_id) {
    Tabs* owner = &tabs;
    // The callback holds a plain pointer, so the Tabs object must outlive it.
    return [owner, tab_id = std::move(tab_id)](const shell::PageAddress& address) {
        owner->owners.emit_to_owner(owner->shell.events, tab_id, protocol::events::kTabUrl,
                                    url_payload(tab_id, address));
    };
}

}  // namespace vessaro::tabs
