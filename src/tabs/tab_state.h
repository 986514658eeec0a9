#pragma once

// What a tab's handlers and its page pollers share. Created by create_tab and freed when the
// web view (which holds the handlers) and the last poller have let go of it.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace vessaro::tabs {

class TabState {
public:
    explicit TabState(std::string id) : m_id(std::move(id)) {}
    TabState(const TabState&) = delete;
    TabState& operator=(const TabState&) = delete;

    const std::string& id() const { return m_id; }

    // Bumped at every navigation start; a poller whose value is no longer current ends.
    std::atomic<uint64_t> generation{0};
    // The current page declares its own icon link; cleared at every navigation start.
    std::atomic<bool> icon_declared{false};
    // The current navigation failed, so its end is no page to report; cleared at every start.
    std::atomic<bool> navigation_failed{false};

    // The key of the last "ready" event: stores `key` and answers true when it differs from
    // the one stored, false when it is the same. Nothing is held while the caller emits.
    bool replace_ready_key(const std::string& key);
    // Forgets the last key, so that the next finished load reports "ready" again.
    void clear_ready_key();
    // The same for the compact JSON of the last identity sent.
    bool replace_identity(const std::string& json);

private:
    const std::string m_id;
    std::mutex m_ready_mutex;
    std::optional<std::string> m_ready_key;
    std::mutex m_identity_mutex;
    std::optional<std::string> m_identity;
};

}  // namespace vessaro::tabs
