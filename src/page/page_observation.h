#pragma once

// The page-observation subsystem's own state, one object created at start-up: the tabs it
// observes (and through them the platform) and the page-dismiss watch's generation. Creating
// it subscribes page observation to the tabs' page loads.

#include <atomic>
#include <cstdint>

#include "shell/shell.h"
#include "tabs/tabs.h"

namespace vessaro::page {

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
};

}  // namespace vessaro::page
