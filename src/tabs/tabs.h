#pragma once

// The tabs subsystem's own state, one object created at start-up: which chrome owns each tab,
// each open tab's state, who observes tab page loads, the overscroll colour new tabs get, the
// recent connection warm-ups and the early tab not yet claimed; the downloads subsystem, which
// takes the tabs' downloads. Handlers that need it take it as their context; it carries the
// platform too.

#include <optional>
#include <string>

#include "downloads/downloads.h"
#include "shell/shell.h"
#include "tabs/early_tab.h"
#include "tabs/preconnect.h"
#include "tabs/tab_observer.h"
#include "tabs/tab_owners.h"
#include "tabs/tab_state.h"

namespace vessaro::tabs {

// The colour last given to set_overscroll_color, which new tabs take.
class OverscrollColor {
public:
    void set(std::string color);
    std::optional<std::string> get() const;

private:
    mutable std::mutex m_mutex;
    std::optional<std::string> m_color;
};

struct Tabs {
    Tabs(shell::Shell platform, downloads::Downloads& tab_downloads)
        : shell(platform), downloads(tab_downloads) {}
    Tabs(const Tabs&) = delete;
    Tabs& operator=(const Tabs&) = delete;

    shell::Shell shell;
    // Where the downloads the tabs start go.
    downloads::Downloads& downloads;
    TabOwners owners;
    TabStates states;
    TabObservers observers;
    OverscrollColor overscroll;
    RecentWarmups warmups;
    EarlyTabs early;
};

}  // namespace vessaro::tabs
