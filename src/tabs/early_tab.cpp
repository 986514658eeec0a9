/*
 * Hands a planned tab from the command line to whoever gets to its entry first, using a map
 * guarded by one mutex. An entry is planned, then built; after that either a claim takes it or the
 * timed worker releases it, and removing the entry is what decides between them. Building and
 * closing run inside the lock, so the callbacks given to build and release must not call back into
 * the same EarlyTabs.
 */
#include "tabs/early_tab.h"

#include <utility>

#include "base/url.h"
#include "tabs/tab_commands.h"
#include "tabs/tabs.h"

namespace vessaro::tabs {

namespace {

// Digits come out lowest first and are put in front: 36 gives "10" and 1295 gives "zz". The loop
// runs at least once, so 0 gives "0" and not an empty string.
std::string base36(uint64_t value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36]);
        value /= 36;
    } while (value != 0);
    return digits;
}

}  // namespace

std::optional<EarlyTab> plan_early_tab(const std::string& address, uint64_t nonce) {
    auto url = Url::parse(address);
    if (!url) {
        return std::nullopt;
    }
    const std::string_view scheme = url->scheme();
    if (scheme != "http" && scheme != "https" && scheme != "file") {
        return std::nullopt;
    }
    return EarlyTab{"early-" + base36(nonce), url->href()};
}

void EarlyTabs::plan(const EarlyTab& tab, std::string chrome) {
    std::lock_guard lock(m_mutex);
    m_tabs[tab.id] = Entry{std::move(chrome), tab.url, false};
}

Result<void> EarlyTabs::build(const std::string& id,
                              const std::function<Result<void>(const Entry&)>& build) {
    std::lock_guard lock(m_mutex);
    auto found = m_tabs.find(id);
    // Success without a call to `build`, so the result alone does not tell whether a tab was made.
    if (found == m_tabs.end() || found->second.built) {
        return {};
    }
    auto built = build(found->second);
    if (built) {
        found->second.built = true;
    } else {
        m_tabs.erase(found);
    }
    return built;
}

std::optional<EarlyTabs::Entry> EarlyTabs::take(const std::string& id) {
    std::lock_guard lock(m_mutex);
    auto found = m_tabs.find(id);
    if (found == m_tabs.end()) {
        return std::nullopt;
    }
    auto entry = std::move(found->second);
    m_tabs.erase(found);
    return entry;
}

void EarlyTabs::release(const std::string& id, const std::function<void()>& close) {
    std::lock_guard lock(m_mutex);
    // Erasing nothing means a claim already took the tab, which then must not be closed.
    if (m_tabs.erase(id) != 0) {
        close();
    }
}

Result<void> open_early_tab(Tabs& tabs, const std::string& id, shell::Rect size,
                            std::chrono::milliseconds keep) {
    // Set only when this call built the tab; without it the worker would also start for a tab that
    // was already claimed.
    bool opened = false;
    auto built = tabs.early.build(id, [&](const EarlyTabs::Entry& entry) -> Result<void> {
        auto url = Url::parse(entry.url);
        if (!url) {
            return Error{"invalid url: " + entry.url};
        }
        if (auto made = build_tab(tabs, entry.chrome, id, *url, size, false, true); !made) {
            (void)close_tab(tabs, id);
            return made;
        }
        opened = true;
        return {};
    });
    if (opened) {
        // `id` is copied because the caller's string may be gone by the time the worker wakes;
        // `tabs` is held by reference and has to outlive it.
        tabs.shell.threads.start_worker([&tabs, id, keep](std::stop_token stop) {
            if (shell::sleep_unless_stopped(stop, keep)) {
                tabs.early.release(id, [&] { (void)close_tab(tabs, id); });
            }
        });
    }
    return built;
}

}  // namespace vessaro::tabs
