#pragma once

// How the tab registry hands a tab's page loads to the subsystems built on top of it (page
// observation, and whatever else follows a tab's loads), which it cannot call directly. Each
// subscribes once at start-up; tabs created before a subscription are observed from then on.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/web_views.h"
#include "tabs/tab_state.h"

namespace vessaro::tabs {

class TabObserver {
public:
    virtual ~TabObserver() = default;
    // The tab's web view has just been built and starts loading its first document.
    virtual void tab_created(const std::shared_ptr<TabState>& tab) = 0;
    // A document load in the tab started, committed (its document replaced the old one) or
    // finished, on the main thread.
    virtual void load_started(const std::shared_ptr<TabState>& tab, const std::string& url) = 0;
    virtual void load_committed(const std::shared_ptr<TabState>& tab, const std::string& url) = 0;
    virtual void load_finished(const std::shared_ptr<TabState>& tab, const std::string& url) = 0;
    // A load failed for a reason the user should hear about (not cancelled, not replaced).
    virtual void load_failed(const std::shared_ptr<TabState>& tab, const std::string& url,
                             const std::string& error) = 0;
    // The tab's web view is about to be built for its first address `url`: an observer may add
    // to what it is built with. On the thread that creates the tab.
    virtual void configure_tab(const TabState& /*tab*/, const std::string& /*url*/,
                               shell::ChildWebViewSpec& /*spec*/) {}
    // The server redirected the load that started to `url`, on the main thread.
    virtual void load_redirected(const std::shared_ptr<TabState>& /*tab*/,
                                 const std::string& /*url*/) {}
    // The tab's page asked for the camera or microphone, on the main thread. An observer that
    // takes the request answers it through `answer` and returns true; later observers are not
    // asked. A request no observer takes is refused.
    virtual bool media_requested(const std::shared_ptr<TabState>&, const shell::MediaRequest&,
                                 const shell::MediaAnswer&) {
        return false;
    }
};

// Every subscribed observer, told in the order they subscribed.
class TabObservers {
public:
    void subscribe(std::shared_ptr<TabObserver> observer);
    // Calls `notify` for each observer; nothing is held while it runs, so an observer may
    // subscribe another.
    template <typename Notify>
    void each(Notify&& notify) const {
        for (const auto& observer : snapshot()) {
            notify(*observer);
        }
    }

private:
    std::vector<std::shared_ptr<TabObserver>> snapshot() const;

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<TabObserver>> m_observers;
};

}  // namespace vessaro::tabs
