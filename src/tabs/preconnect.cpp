/*
 * Turns a URL into an origin to warm and passes it through a chain of steps: parse and port check,
 * per-origin throttle, proxy lookup, then a blocking resolve and connect. The throttle runs on the
 * caller's thread under a mutex; the proxy lookup runs on a spawned task, and the network work on
 * a detached thread. Since the throttle records an origin before the proxy is consulted, a proxied
 * origin is not looked up again until its entry expires.
 */
#include "tabs/preconnect.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "base/url.h"
#include "tabs/restricted_ports.h"
#include "tabs/tabs.h"

namespace vessaro::tabs {

std::optional<PreconnectTarget> preconnect_target(std::string_view url) {
    auto parsed = Url::parse(url);
    if (!parsed) {
        return std::nullopt;
    }
    const std::string scheme(parsed->scheme());
    if (scheme != "http" && scheme != "https") {
        return std::nullopt;
    }
    std::string host = parsed->hostname();
    if (host.empty()) {
        return std::nullopt;
    }
    const uint16_t port = parsed->port().value_or(scheme == "http" ? 80 : 443);
    if (is_restricted_port(port)) {
        return std::nullopt;
    }
    PreconnectTarget target;
    target.key = scheme + "://" + host + ":" + std::to_string(port);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    target.host = std::move(host);
    target.port = port;
    return target;
}

bool RecentWarmups::admit(const std::string& key, Clock::time_point now) {
    auto age_seconds = [now](Clock::time_point then) {
        return std::chrono::duration_cast<std::chrono::seconds>(now - then).count();
    };
    std::lock_guard lock(m_mutex);
    // A refusal leaves the recorded time alone, so repeated attempts do not extend the wait: after
    // a warm-up at 0 s, tries at 3 s and 7 s are refused and one at 8 s passes.
    if (auto found = m_last.find(key);
        found != m_last.end() && age_seconds(found->second) < kThrottleSeconds) {
        return false;
    }
    std::erase_if(m_last,
                  [&](const auto& entry) { return age_seconds(entry.second) >= kThrottleSeconds; });
    // With 128 entries still fresh after pruning, all are dropped and the new one is stored alone;
    // the cost is that some origins may be warmed again early.
    if (m_last.size() >= kCapacity) {
        m_last.clear();
    }
    m_last[key] = now;
    return true;
}

size_t RecentWarmups::size() const {
    std::lock_guard lock(m_mutex);
    return m_last.size();
}

namespace {

// Connects without blocking longer than the time-out; true when the connection was made.
bool connect_briefly(const addrinfo& address, std::chrono::milliseconds timeout) {
    // A non-blocking socket makes connect return at once, leaving poll to bound the wait;
    // SOCK_CLOEXEC keeps the descriptor out of programs this process starts.
    const int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          address.ai_protocol);
    if (fd < 0) {
        return false;
    }
    bool connected = connect(fd, address.ai_addr, address.ai_addrlen) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd waiting{fd, POLLOUT, 0};
        // A refused connection also wakes poll, so SO_ERROR has to tell success from failure. A
        // time-out or a failed poll leaves connected false.
        if (poll(&waiting, 1, static_cast<int>(timeout.count())) == 1) {
            int error = 0;
            socklen_t length = sizeof error;
            connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
    }
    close(fd);
    return connected;
}

}  // namespace

void warm(const std::string& host, uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port is passed as digits, so the resolver need not look up a service name.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return;
    }
    // The time-out applies to each address, so three silent ones take about 1.8 seconds; the name
    // lookup before them has no limit set here.
    for (const addrinfo* address = found; address; address = address->ai_next) {
        if (connect_briefly(*address, std::chrono::milliseconds(600))) {
            break;
        }
    }
    freeaddrinfo(found);
}

void preconnect_at(std::string_view url, RecentWarmups& recent,
                   RecentWarmups::Clock::time_point now,
                   const std::function<void(const PreconnectTarget&)>& start_warm_up) {
    auto target = preconnect_target(url);
    // The target is tested first, so a URL without one never reaches the throttle table.
    if (!target || !recent.admit(target->key, now)) {
        return;
    }
    start_warm_up(*target);
}

void warm_unless_proxied(shell::Http& http, const PreconnectTarget& target,
                         const std::function<void(const PreconnectTarget&)>& warm_up) {
    // The origin key is an absolute URL ("https://host:443"), as the proxy lookup takes it.
    if (http.connects_directly(target.key)) {
        warm_up(target);
    }
}

Result<Json> preconnect(Tabs& tabs, std::string url) {
    shell::Threads& threads = tabs.shell.threads;
    shell::Http& http = tabs.shell.http;
    preconnect_at(url, tabs.warmups, RecentWarmups::Clock::now(),
                  [&threads, &http](const PreconnectTarget& target) {
                      // The task copies the target, because the reference it was handed need not
                      // last until the task runs; http is held by reference and must outlive the
                      // task.
                      threads.spawn([&http, target] {
                          warm_unless_proxied(http, target, [](const PreconnectTarget& direct) {
                              try {
                                  // The thread gets its own copies of host and port, so it can run
                                  // on after the target is gone.
                                  std::thread(warm, direct.host, direct.port).detach();
                              } catch (const std::system_error&) {
                                  // No thread to spare: the warm-up is only a hint, so it is
                                  // skipped.
                              }
                          });
                      });
                  });
    return Json(nullptr);
}

}  // namespace vessaro::tabs
