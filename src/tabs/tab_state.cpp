/*
 * Tracks which document a tab shows and whether it is trusted, and lets tabs be found by id. Load
 * starts and failures raise `generation`, and a commit stores that number beside its URL. A
 * question about the page carries the generation it was asked in and is answered only while all
 * three numbers agree.
 */
#include "tabs/tab_state.h"

#include "base/url.h"
#include "tabs/host_rules.h"

namespace vessaro::tabs {

bool TabState::replace_ready_key(const std::string& key) {
    std::lock_guard lock(m_ready_mutex);
    // An unset key differs from any string, so the first call after clear_ready_key answers true.
    // Comparing and storing under one lock lets only one of two callers with the same new key get
    // true.
    if (m_ready_key == key) {
        return false;
    }
    m_ready_key = key;
    return true;
}

void TabState::clear_ready_key() {
    std::lock_guard lock(m_ready_mutex);
    m_ready_key.reset();
}

bool TabState::replace_identity(const std::string& json) {
    std::lock_guard lock(m_identity_mutex);
    if (m_identity == json) {
        return false;
    }
    m_identity = json;
    return true;
}

void TabState::load_started() {
    ++generation;
}

void TabState::load_committed(std::string url) {
    std::lock_guard lock(m_commit_mutex);
    m_committed_generation = generation.load();
    m_committed_url = std::move(url);
    m_navigation_pending = false;
}

void TabState::load_finished() {
    // A navigation the shell asked for that ended without a new document leaves the old one.
    std::lock_guard lock(m_commit_mutex);
    m_navigation_pending = false;
}

void TabState::load_failed() {
    // With no commit for the new number, the earlier record no longer matches and the old document
    // stops counting.
    ++generation;
    std::lock_guard lock(m_commit_mutex);
    m_navigation_pending = false;
}

void TabState::mark_navigation_pending() {
    std::lock_guard lock(m_commit_mutex);
    m_navigation_pending = true;
}

std::optional<std::string> TabState::committed_url(uint64_t asked_in) const {
    std::lock_guard lock(m_commit_mutex);
    // If a start moves the generation from 4 to 5, questions asked in 4 fail at once, and those
    // asked in 5 fail until the commit stores 5.
    if (m_navigation_pending || m_committed_generation != asked_in ||
        generation.load() != asked_in) {
        return std::nullopt;
    }
    return m_committed_url;
}

bool TabState::trusted_document(uint64_t asked_in) const {
    auto url = committed_url(asked_in);
    if (!url) {
        return false;
    }
    auto parsed = Url::parse(*url);
    return parsed && is_trusted_url(*parsed);
}

void TabStates::add(const std::shared_ptr<TabState>& tab) {
    std::lock_guard lock(m_mutex);
    m_by_id[tab->id()] = tab;
}

void TabStates::forget(const std::string& id) {
    std::lock_guard lock(m_mutex);
    m_by_id.erase(id);
}

std::shared_ptr<TabState> TabStates::find(const std::string& id) const {
    std::lock_guard lock(m_mutex);
    auto found = m_by_id.find(id);
    // The map holds weak pointers, so an entry whose state is already freed gives null, like a
    // missing one.
    return found == m_by_id.end() ? nullptr : found->second.lock();
}

}  // namespace vessaro::tabs
