#include "tabs/tab_owners.h"

namespace vessaro::tabs {

void TabOwners::record(const std::string& tab_id, const std::string& chrome) {
    std::lock_guard lock(m_mutex);
    m_by_tab[tab_id] = chrome;
}

void TabOwners::forget(const std::string& tab_id) {
    std::lock_guard lock(m_mutex);
    m_by_tab.erase(tab_id);
}

std::vector<std::string> TabOwners::tab_ids() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> ids;
    ids.reserve(m_by_tab.size());
    for (const auto& entry : m_by_tab) {
        ids.push_back(entry.first);
    }
    return ids;
}

std::string TabOwners::owner_chrome(const std::string& tab_id) const {
    std::lock_guard lock(m_mutex);
    auto found = m_by_tab.find(tab_id);
    return found == m_by_tab.end() ? std::string("main") : found->second;
}

void TabOwners::emit_to_owner(shell::Events& events, const std::string& tab_id,
                              const protocol::EventSpec& event, Json payload) const {
    protocol::emit_to(events, owner_chrome(tab_id), event, std::move(payload));
}

}  // namespace vessaro::tabs
