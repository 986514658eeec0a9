#pragma once

// Warming up the network path to an origin the user is about to visit: name resolution and a
// TCP connection that is closed at once. Called as the user types, so it throttles per origin
// and never blocks on the network. Nothing is warmed on a port the engine refuses to load, nor
// when the desktop's proxy settings send the origin through a proxy (a connection of our own
// would bypass the proxy and warm nothing the engine uses).
//
// The command has no word of the window that asks, so it cannot tell a private window's typing
// from any other: a private window's chrome must not send it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "shell/http.h"

namespace vessaro::tabs {

struct Tabs;

struct PreconnectTarget {
    // scheme "://" host ":" port, the port always written.
    std::string key;
    // The host as a name resolver takes it (an IPv6 address without brackets).
    std::string host;
    uint16_t port = 0;
};

// The target of an http or https URL with a host on a port the engine loads; nothing for
// anything else. The port is the URL's own, else 80 for http and 443 for https.
std::optional<PreconnectTarget> preconnect_target(std::string_view url);

// `RECENT`: when each origin key was last warmed up. An origin is warmed at most once per 8
// seconds (ages in whole seconds, so 7.9 s is still 7); recording prunes entries 8 seconds old
// or more and empties the table when 128 or more remain, so it never holds more than 128.
class RecentWarmups {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int64_t kThrottleSeconds = 8;
    static constexpr size_t kCapacity = 128;

    // Whether `key` may be warmed up at `now`; when it may, it is recorded.
    bool admit(const std::string& key, Clock::time_point now);
    size_t size() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, Clock::time_point> m_last;
};

// Resolves `host` and connects to its addresses in the resolver's order, each with a 600 ms
// time-out, closing the first connection that succeeds without sending anything. Failures are
// ignored. Blocks; preconnect runs it on a thread of its own.
void warm(const std::string& host, uint16_t port);

// The command. Never fails and never waits for the network: the proxy lookup and the warm-up
// run on the async run time and a thread of their own.
Result<Json> preconnect(Tabs& tabs, std::string url);
// Its first step, with the time and what follows given, for tests: the target of `url`, when
// it has one and is not throttled, goes to `start_warm_up`.
void preconnect_at(std::string_view url, RecentWarmups& recent,
                   RecentWarmups::Clock::time_point now,
                   const std::function<void(const PreconnectTarget&)>& start_warm_up);
// Its second step: `warm_up` the target only when the desktop connects to its origin directly.
void warm_unless_proxied(shell::Http& http, const PreconnectTarget& target,
                         const std::function<void(const PreconnectTarget&)>& warm_up);

}  // namespace vessaro::tabs
