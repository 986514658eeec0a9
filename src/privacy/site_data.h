#pragma once

// Site data clearing: forgetting what one site stored (cookies, storage, databases, caches,
// service workers) or only its caches, and wiping everything every site stored. It acts on the
// engine's stores that ordinary tabs and the chrome use, never on their files directly; private
// tabs keep their data elsewhere, in memory, and are left alone.
//
// What clearing cannot reach:
// - a single origin: the engine keeps one record per host (all ports and both schemes), so
//   clearing 127.0.0.1 clears it on every port;
// - what open documents hold in memory (their script state, their storage already read), until
//   they are reloaded: clearing a tab's site reloads that tab;
// - exceptions the user made for a site's TLS certificate, which live in the engine's session;
// - passwords for HTTP authentication: the engine's login dialog could keep them in the
//   desktop's secret store, which is why the shell turns that persistent storage off.

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "shell/shell.h"

namespace vessaro::privacy {

// Runs its action once, when `count` parties have counted down, in whatever order they do;
// later count-downs do nothing. With a count of 0 the action runs at construction.
class CompletionLatch {
public:
    CompletionLatch(size_t count, std::function<void()> action);
    CompletionLatch(const CompletionLatch&) = delete;
    CompletionLatch& operator=(const CompletionLatch&) = delete;

    void count_down();

private:
    void fire();

    std::atomic<size_t> m_remaining;
    std::mutex m_mutex;
    std::function<void()> m_action;
};

// The host a clearing is about: lower-cased, without leading "www." prefixes (however many),
// a trailing "." or the brackets of an IPv6 literal. Empty when nothing is left, or when the
// text cannot be a host name (too long, or characters no host has).
std::string site_host(std::string_view host);
// Whether `host` is itself a public suffix ("com", "co.uk"), under which anyone may register.
bool is_public_suffix(std::string_view host);
// Whether an engine record named `name` (a host without port) belongs to the site `host` (as
// site_host gives it): the same host, a parent domain of it that is not a public suffix, or a
// subdomain of it. IP literals match only themselves, and an empty host or one that is itself
// a public suffix matches nothing.
bool record_matches(std::string_view host, std::string_view name);

// The subsystem's object: the platform it clears through.
struct SiteData {
    explicit SiteData(shell::Shell platform) : shell(platform) {}
    SiteData(const SiteData&) = delete;
    SiteData& operator=(const SiteData&) = delete;

    shell::Shell shell;
};

// The stores clearing acts on, in order: the persistent store of ordinary tabs, then the
// chrome's own.
std::vector<shell::DataStore> cleared_stores();

// Clears the data of `kinds` of every record of `host`'s site in every store, then runs
// `action` once (on the main thread, or at once when the host matches nothing).
void clear_records(SiteData& site_data, std::string_view host, shell::DataKinds kinds,
                   std::function<void()> action);
void clear_site_data_then(SiteData& site_data, std::string_view host, std::function<void()> action);
// Only the caches (service workers, cache storage, the HTTP caches) of the site.
void clear_site_caches_then(SiteData& site_data, std::string_view host,
                            std::function<void()> action);
// Clears everything from every store, then runs `action` once.
void wipe_all(SiteData& site_data, std::function<void()> action);
// Wipes and waits for the wipe to finish, at most `cap`: whether it finished in time.
bool wipe_within(SiteData& site_data, std::chrono::milliseconds cap);

inline constexpr std::chrono::milliseconds kWipeCap{5000};

// Commands. clear_site_data answers at once and reloads the tab `tab_id` (if still open) once
// its site's data is gone; wipe_web_data answers when the wipe has finished, or after 5 s.
Result<Json> clear_site_data(SiteData& site_data, std::string host,
                             std::optional<std::string> tab_id);
Result<Json> wipe_web_data(SiteData& site_data);

}  // namespace vessaro::privacy
