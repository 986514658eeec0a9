#pragma once

// `tab_owners`: which chrome owns each tab, so that a tab's events reach the window showing it.
// The tabs themselves exist exactly as long as their web views do.

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "protocol/events.h"
#include "shell/events.h"

namespace vessaro::tabs {

class TabOwners {
public:
    // Written by create_tab (replacing an earlier entry, held or not) and close_tab, and by
    // nothing else but the early tab (record_held, claim).
    void record(const std::string& tab_id, const std::string& chrome);
    void forget(const std::string& tab_id);

    // An early tab's owner, which does not know the tab yet: the tab's events wait, in order
    // (the newest kHeldEventLimit of them), until the chrome claims it.
    static constexpr size_t kHeldEventLimit = 256;
    void record_held(const std::string& tab_id, const std::string& chrome);
    // Sends the held tab's events to its owner in the order they came, and every later one
    // straight away. False when the tab is not held.
    bool claim(shell::Events& events, const std::string& tab_id);
    bool is_held(const std::string& tab_id) const;

    // Every tab with an entry, that is every tab created and not closed.
    std::vector<std::string> tab_ids() const;

    // The chrome label that owns the tab, or "main" when none is recorded.
    std::string owner_chrome(const std::string& tab_id) const;

    // Sends an event to the tab's owner chrome. Delivery failures are ignored, as for every
    // event.
    void emit_to_owner(shell::Events& events, const std::string& tab_id,
                       const protocol::EventSpec& event, Json payload);

private:
    struct HeldEvent {
        // One of the event table's entries, which live as long as the program.
        const protocol::EventSpec* event;
        Json payload;
    };

    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_by_tab;
    std::map<std::string, std::deque<HeldEvent>> m_held;
};

}  // namespace vessaro::tabs
