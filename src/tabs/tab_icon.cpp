/*
 * Filters the icon data reported for a tab and passes what is acceptable to the tab's owner chrome
 * as an event. The forwarder is made once for a tab id and runs later, when data arrives; data
 * that fails the check is dropped without an event.
 */
#include "tabs/tab_icon.h"

#include <algorithm>

#include "protocol/events.h"

namespace vessaro::tabs {

namespace {

bool is_base64(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/' || c == '=';
}

}  // namespace

bool is_tab_icon_data(std::string_view data) {
    if (data.empty()) {
        return true;
    }
    // Base64 writes 3 bytes, or a shorter last group, as 4 characters, so the limit rounds up: 10
    // bytes would give (10 + 2) / 3 * 4 = 16.
    constexpr size_t kMaxEncoded = (shell::kMaxIconPngBytes + 2) / 3 * 4;
    if (!data.starts_with(shell::kIconDataUrlPrefix)) {
        return false;
    }
    const std::string_view encoded = data.substr(shell::kIconDataUrlPrefix.size());
    return !encoded.empty() && encoded.size() <= kMaxEncoded && encoded.size() % 4 == 0 &&
           std::all_of(encoded.begin(), encoded.end(), is_base64);
}

Json icon_payload(const std::string& tab_id, const std::string& data) {
    return Json{{"tabId", tab_id}, {"data", data}};
}

std::function<void(const std::string&)> icon_forwarder(Tabs& tabs, std::string tab_id) {
    // The handler keeps a plain pointer, so `tabs` must outlive it.
    Tabs* owner = &tabs;
    return [owner, tab_id = std::move(tab_id)](const std::string& data) {
        if (is_tab_icon_data(data)) {
            owner->owners.emit_to_owner(owner->shell.events, tab_id, protocol::events::kTabIcon,
                                        icon_payload(tab_id, data));
        }
    };
}

}  // namespace vessaro::tabs
