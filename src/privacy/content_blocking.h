#pragma once

// Content blocking: third-party requests to the hosts of the configured block list are blocked
// inside the engine, by a rule list the engine compiles once (into its filter store in the
// cache directory) and each tab's web view carries. The user can switch blocking off for single
// sites (origins); the chrome keeps that list and hands it over at start, this object keeps it
// in memory.
//
// Which rules a tab carries follows the origin of the page it loads: decided when the tab's web
// view is built (so the rules are in place before its first request), at every navigation
// start, at every server redirect (so an exception follows the page that actually loads), and
// for every open tab when the rule list becomes ready or the exceptions are replaced.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "tabs/tabs.h"

namespace vessaro::privacy {

// The prefix of every rule list identifier the browser stores.
inline constexpr std::string_view kRuleListPrefix = "vessaro-blocklist-";

// Whether an entry can go into the rules: a lower-case host name of a-z, 0-9, "." and "-"
// (not starting or ending with "."), optionally followed by "/" and a path prefix that may
// also hold "/" and "_".
bool is_usable_entry(std::string_view entry);
// The entries of `list` that can go into the rules, in list order.
std::vector<std::string> usable_entries(const std::vector<std::string>& list);

// The rule list in the engine's content-blocker JSON format: one rule per entry, in order,
// blocking third-party loads whose URL matches "^https?://([a-z0-9_-]+\.)*" + the entry with
// its dots escaped. Compact text.
std::string rule_list_json(const std::vector<std::string>& entries);
// "vessaro-blocklist-" + 16 lower-case hexadecimal digits of the list's hash (start with 5381;
// for each byte of each entry h = h * 33 + byte; after each entry h = h * 33 + 10; modulo 2^64).
std::string rule_list_identifier(const std::vector<std::string>& entries);

// The ASCII serialisation of a URL's origin, as exceptions are written; empty when `url` does
// not parse.
std::string origin_of(std::string_view url);

// The exceptions: origins (exact strings) on whose pages nothing is blocked.
class DisabledOrigins {
public:
    bool contains(const std::string& origin) const;
    void set(const std::string& origin, bool disabled);
    void replace(const std::vector<std::string>& origins);
    size_t size() const;

private:
    mutable std::mutex m_mutex;
    std::set<std::string, std::less<>> m_origins;
};

class ContentBlocking {
public:
    // Subscribes to the tabs' page loads.
    explicit ContentBlocking(tabs::Tabs& tabs);
    ContentBlocking(const ContentBlocking&) = delete;
    ContentBlocking& operator=(const ContentBlocking&) = delete;

    tabs::Tabs& tabs;
    DisabledOrigins disabled;

    // Asks the engine for the configured list's rules: loaded from the store, or compiled and
    // saved when absent; then older lists are removed from the store and every open tab gets
    // the rules. A failure is said in one line on standard error and blocking stays off. The
    // first step of start-up, on the main thread. `then` runs once the list is ready or has
    // failed, on the main thread.
    void start(std::function<void()> then = {});

    // Whether blocking is on for pages of `origin`.
    bool is_enabled(const std::string& origin) const { return !disabled.contains(origin); }
    // The identifier of the rule list the engine holds ready, if any.
    std::optional<std::string> ready_list() const;

    // Gives the tab the rules that hold for pages of `origin` (none when blocking is off for
    // it or no list is ready); nothing for a tab that does not exist.
    void apply(const std::string& tab_id, const std::string& origin);
    // The same for every open tab, each for the origin it was last given (or its current page's).
    void apply_to_all_tabs();
    // What a new tab's web view starts with, for its first address.
    std::optional<std::string> filter_for(const std::string& origin) const;

private:
    void list_ready(std::string identifier);

    mutable std::mutex m_mutex;
    // COMPILED: the identifier of the list the engine has ready.
    std::optional<std::string> m_ready;
    // The origin each tab was last given rules for.
    std::map<std::string, std::string> m_tab_origins;
};

// Commands.
Result<Json> set_blocking_enabled(ContentBlocking& blocking, std::string id, std::string origin,
                                  bool enabled);
Result<Json> get_blocking_enabled(ContentBlocking& blocking, std::string origin);
Result<Json> set_blocking_disabled_origins(ContentBlocking& blocking,
                                           std::vector<std::string> origins);

}  // namespace vessaro::privacy
