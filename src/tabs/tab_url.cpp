#include "tabs/tab_url.h"

#include "protocol/events.h"

namespace vessaro::tabs {

namespace {

std::string_view bounded(std::string_view url) {
    if (url.size() <= kMaxReportedUrlBytes) {
        return url;
    }
    size_t end = kMaxReportedUrlBytes;
    // Back over continuation bytes to the start of the sequence that would be cut.
    while (end > 0 && (static_cast<unsigned char>(url[end]) & 0xC0) == 0x80) {
        --end;
    }
    return url.substr(0, end);
}

}  // namespace

Json url_payload(const std::string& tab_id, const shell::PageAddress& address) {
    return Json{{"tabId", tab_id},
                {"url", std::string(bounded(address.url))},
                {"canGoBack", address.can_go_back},
                {"canGoForward", address.can_go_forward}};
}

std::function<void(const shell::PageAddress&)> address_forwarder(Tabs& tabs, std::string tab_id) {
    Tabs* owner = &tabs;
    return [owner, tab_id = std::move(tab_id)](const shell::PageAddress& address) {
        owner->owners.emit_to_owner(owner->shell.events, tab_id, protocol::events::kTabUrl,
                                    url_payload(tab_id, address));
    };
}

}  // namespace vessaro::tabs
