#pragma once

// The page-observation subsystem's own state, one object created at start-up: the tabs it
// observes (and through them the platform) and the page-dismiss watch's generation. Creating
// it subscribes page observation to the tabs' page loads.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "shell/shell.h"
#include "tabs/tabs.h"

namespace vessaro::page {

// The latest sign-in request of each tab that has one open: a tab's newer request replaces the
// window of its older one, and that window's end must not answer the newer request.
class TabSignInRequests {
public:
    // Records a new request of the tab and answers its number.
    uint64_t begin(const std::string& tab_id) {
        std::lock_guard lock(m_mutex);
        return m_latest[tab_id] = ++m_count;
    }
    // Whether `number` is still the tab's latest request; if so, it is over now.
    bool finish(const std::string& tab_id, uint64_t number) {
        std::lock_guard lock(m_mutex);
        auto found = m_latest.find(tab_id);
        if (found == m_latest.end() || found->second != number) {
            return false;
        }
        m_latest.erase(found);
        return true;
    }

private:
    std::mutex m_mutex;
    uint64_t m_count = 0;
    std::map<std::string, uint64_t> m_latest;
};

struct PageObservation {
    // Subscribes to every tab's page loads.
    explicit PageObservation(tabs::Tabs& observed);
    PageObservation(const PageObservation&) = delete;
    PageObservation& operator=(const PageObservation&) = delete;

    tabs::Tabs& tabs;
    shell::Shell shell;
    // `PAGE_DISMISS_GEN`: arming and disarming both advance it; a watcher lives only while it
    // still holds the value it was armed with, so at most one watcher is effective at a time.
    std::atomic<uint64_t> dismiss_generation{0};
    TabSignInRequests sign_in_requests;
};

}  // namespace vessaro::page
