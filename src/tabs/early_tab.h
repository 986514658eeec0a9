#pragma once

// The early tab: the address the command line gives the main window opens natively while the
// window's chrome page is still loading, so that the page's process and load overlap the
// chrome's own instead of following them. The chrome still owns its tabs: the early tab's web
// view stays parked (out of sight) and its events wait until the chrome creates a tab with the
// same id, address and window, which claims it. A tab the chrome does not claim in time is
// closed with its page; one it asks for differently is closed and built as asked.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "base/result.h"
#include "shell/shell.h"

namespace vessaro::tabs {

struct Tabs;

struct EarlyTab {
    std::string id;
    // The address as the chrome asks for it (a parsed URL's href).
    std::string url;
};

// The early tab for one command-line address: only for an http, https or file address, which
// the chrome opens as it is (other text is typed into the address field first). Its id begins
// with "early-" and `nonce`, so it never equals an id the chrome makes.
std::optional<EarlyTab> plan_early_tab(const std::string& address, uint64_t nonce);

// The early tabs planned and not yet claimed.
class EarlyTabs {
public:
    struct Entry {
        std::string chrome;
        std::string url;
        // Whether its web view was built; a chrome may ask for the tab before it is.
        bool built = false;
    };

    // Plans the early tab for `chrome`'s window: a claim before it is built builds the tab as
    // asked, and the early one never is.
    void plan(const EarlyTab& tab, std::string chrome);
    // Runs `build` for a planned tab nobody has taken, under the lock `take` waits for, so
    // that a claim never meets a tab half built. An entry whose build fails goes.
    Result<void> build(const std::string& id,
                       const std::function<Result<void>(const Entry&)>& build);
    // Removes the entry and returns it, when there is one.
    std::optional<Entry> take(const std::string& id);
    // Removes the entry, when there is one, and runs `close` under the lock `take` waits for,
    // so that a claim that comes too late finds the tab wholly gone.
    void release(const std::string& id, const std::function<void()>& close);

private:
    std::mutex m_mutex;
    std::map<std::string, Entry> m_tabs;
};

// Builds the planned early tab, `size` large and parked, and closes it after `keep` unless
// the chrome claimed it. Nothing when the chrome asked for the tab already.
Result<void> open_early_tab(Tabs& tabs, const std::string& id, shell::Rect size,
                            std::chrono::milliseconds keep);

}  // namespace vessaro::tabs
