#include "tabs/tab_state.h"

namespace vessaro::tabs {

bool TabState::replace_ready_key(const std::string& key) {
    std::lock_guard lock(m_ready_mutex);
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

}  // namespace vessaro::tabs
