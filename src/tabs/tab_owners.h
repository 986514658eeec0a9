#pragma once

// `tab_owners`: which chrome owns each tab, so that a tab's events reach the window showing it.
// The tabs themselves exist exactly as long as their web views do.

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
    // Written by create_tab (replacing an earlier entry) and close_tab, and by nothing else.
    void record(const std::string& tab_id, const std::string& chrome);
    void forget(const std::string& tab_id);

    // Every tab with an entry, that is every tab created and not closed.
    std::vector<std::string> tab_ids() const;

    // The chrome label that owns the tab, or "main" when none is recorded.
    std::string owner_chrome(const std::string& tab_id) const;

    // Sends an event to the tab's owner chrome. Delivery failures are ignored, as for every
    // event.
    void emit_to_owner(shell::Events& events, const std::string& tab_id,
                       const protocol::EventSpec& event, Json payload) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_by_tab;
};

}  // namespace vessaro::tabs
