#pragma once

// What a tab's handlers and its page pollers share. Created by create_tab and freed when the
// web view (which holds the handlers) and the last poller have let go of it.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tabs/page_requests.h"
#include "tabs/tab_zoom.h"

namespace vessaro::tabs {

class TabState {
public:
    explicit TabState(std::string id) : m_id(std::move(id)) {}
    TabState(const TabState&) = delete;
    TabState& operator=(const TabState&) = delete;

    const std::string& id() const { return m_id; }

    // Bumped at every navigation start and failure; a poller whose value is no longer current
    // ends.
    std::atomic<uint64_t> generation{0};
    // The current page declares its own icon link; cleared at every navigation start.
    std::atomic<bool> icon_declared{false};
    // The current navigation failed, so its end is no page to report; cleared at every start.
    std::atomic<bool> navigation_failed{false};

    // The page loads, as the tab's web view reports them, before any observer hears of them. A
    // load start or failure begins a new generation. A commit records that the document of the
    // current generation was loaded from `url`: what the shell trusts about a tab's page it
    // judges from this record, and an answer from the page counts for the document of the
    // generation it was asked in.
    void load_started();
    void load_committed(std::string url);
    void load_finished();
    void load_failed();
    // The shell asked the tab to load something (an address, reload, back, forward): until the
    // next commit, failure or end of a load, no document of the tab counts as committed.
    void mark_navigation_pending();
    // The URL of the document committed in `generation`, if that document is the tab's current
    // one and no navigation the shell asked for is pending.
    std::optional<std::string> committed_url(uint64_t generation) const;
    // Whether that document is on a trusted host (see host_rules.h): the one test of what the
    // shell trusts about a tab's page.
    bool trusted_document(uint64_t generation) const;

    // What the tab's pages may still start on their own (new tabs, hand-offs).
    PageLaunches launches;
    // The zoom of each site the tab has shown.
    TabZoom zoom;

    // The key of the last "ready" event: stores `key` and answers true when it differs from
    // the one stored, false when it is the same. Nothing is held while the caller emits.
    bool replace_ready_key(const std::string& key);
    // Forgets the last key, so that the next finished load reports "ready" again.
    void clear_ready_key();
    // The same for the compact JSON of the last identity sent.
    bool replace_identity(const std::string& json);

private:
    const std::string m_id;
    mutable std::mutex m_commit_mutex;
    std::optional<uint64_t> m_committed_generation;
    std::string m_committed_url;
    bool m_navigation_pending = false;
    std::mutex m_ready_mutex;
    std::optional<std::string> m_ready_key;
    std::mutex m_identity_mutex;
    std::optional<std::string> m_identity;
};

// The state of every open tab, by id, for commands that act on a tab's page. Entries are
// written by create_tab and close_tab; a tab's state lives on while its handlers hold it.
class TabStates {
public:
    void add(const std::shared_ptr<TabState>& tab);
    void forget(const std::string& id);
    std::shared_ptr<TabState> find(const std::string& id) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::weak_ptr<TabState>> m_by_id;
};

}  // namespace vessaro::tabs
