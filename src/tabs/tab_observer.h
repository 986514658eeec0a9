#pragma once

// How the tab registry hands a tab's page loads to page observation, which is built on top of
// the tabs subsystem and so cannot be called from it directly. Page observation installs its
// observer once at start-up; until then tabs load unobserved.

#include <memory>
#include <string>

#include "shell/shell.h"
#include "tabs/tab_state.h"

namespace vessaro::tabs {

class TabObserver {
public:
    virtual ~TabObserver() = default;
    // The tab's web view has just been built and starts loading its first document.
    virtual void tab_created(shell::Shell& shell, const std::shared_ptr<TabState>& tab) = 0;
    // A document load in the tab started, committed (its document replaced the old one) or
    // finished, on the main thread.
    virtual void load_started(shell::Shell& shell, const std::shared_ptr<TabState>& tab,
                              const std::string& url) = 0;
    virtual void load_committed(shell::Shell& shell, const std::shared_ptr<TabState>& tab,
                                const std::string& url) = 0;
    virtual void load_finished(shell::Shell& shell, const std::shared_ptr<TabState>& tab,
                               const std::string& url) = 0;
    // A load failed for a reason the user should hear about (not cancelled, not replaced).
    virtual void load_failed(shell::Shell& shell, const std::shared_ptr<TabState>& tab,
                             const std::string& url, const std::string& error) = 0;
};

void set_tab_observer(std::shared_ptr<TabObserver> observer);
// The installed observer, or nothing.
std::shared_ptr<TabObserver> tab_observer();

}  // namespace vessaro::tabs
