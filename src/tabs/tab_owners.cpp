/*
 * Records the owner chrome of each tab and routes the tab's events there, at once or through a
 * queue. A tab is held while it has an entry in m_held, even an empty one: emit_to_owner then
 * queues, until claim sends the queue on or record or forget drops it. One mutex guards both maps,
 * so they change together.
 */
#include "tabs/tab_owners.h"

namespace vessaro::tabs {

void TabOwners::record(const std::string& tab_id, const std::string& chrome) {
    std::lock_guard lock(m_mutex);
    m_by_tab[tab_id] = chrome;
    // The chrome knows this tab: nothing of an earlier one of that id waits for it.
    m_held.erase(tab_id);
}

void TabOwners::forget(const std::string& tab_id) {
    std::lock_guard lock(m_mutex);
    m_by_tab.erase(tab_id);
    m_held.erase(tab_id);
}

void TabOwners::record_held(const std::string& tab_id, const std::string& chrome) {
    std::lock_guard lock(m_mutex);
    m_by_tab[tab_id] = chrome;
    // Indexing creates the empty queue that marks the tab as held.
    m_held[tab_id];
}

bool TabOwners::claim(shell::Events& events, const std::string& tab_id) {
    // Under the lock, so that no event of the tab can overtake the held ones.
    std::lock_guard lock(m_mutex);
    auto held = m_held.find(tab_id);
    if (held == m_held.end()) {
        return false;
    }
    // A held tab has an entry here, since both maps are written and cleared under the same lock.
    const std::string& chrome = m_by_tab[tab_id];
    for (auto& waiting : held->second) {
        protocol::emit_to(events, chrome, *waiting.event, std::move(waiting.payload));
    }
    m_held.erase(held);
    return true;
}

bool TabOwners::is_held(const std::string& tab_id) const {
    std::lock_guard lock(m_mutex);
    return m_held.contains(tab_id);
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
                              const protocol::EventSpec& event, Json payload) {
    std::string chrome;
    {
        std::lock_guard lock(m_mutex);
        if (auto held = m_held.find(tab_id); held != m_held.end()) {
            held->second.push_back(HeldEvent{&event, std::move(payload)});
            // The oldest event makes room: the 257th pushes out the first.
            if (held->second.size() > kHeldEventLimit) {
                held->second.pop_front();
            }
            return;
        }
        auto found = m_by_tab.find(tab_id);
        // Looked up here because owner_chrome would lock the same non-recursive mutex again.
        chrome = found == m_by_tab.end() ? std::string("main") : found->second;
    }
    protocol::emit_to(events, chrome, event, std::move(payload));
}

}  // namespace vessaro::tabs
