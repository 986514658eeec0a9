/*
 * Removes what sites stored, for one site or for all, from the tab store and the chrome's store. A
 * host is normalised by site_host() and dropped if empty or a public suffix; record_matches() then
 * picks the records that belong to it. Stores report back through callbacks, so a shared
 * CompletionLatch counts one per store and runs the follow-up action after the last. The commands
 * build on this with a tab reload or a bounded wait.
 */
#include "privacy/site_data.h"

#include <libsoup/soup.h>

#include <future>
#include <memory>

#include "base/labels.h"
#include "tabs/tab_commands.h"

namespace vessaro::privacy {

namespace {

// The longest host name DNS allows.
constexpr size_t kMaxHostLength = 253;

// The dot before the suffix is required: "mail.example.com" ends with "example.com",
// "myexample.com" does not. Demanding a longer text keeps the index in range and makes equal names
// fail.
bool ends_with_label(std::string_view text, std::string_view suffix) {
    return text.size() > suffix.size() && text.ends_with(suffix) &&
           text[text.size() - suffix.size() - 1] == '.';
}

// Judged by shape alone: a colon means IPv6, since hosts here carry no port, and digits and dots
// mean IPv4, with no check of ranges.
bool is_ip_literal(std::string_view host) {
    if (host.find(':') != std::string_view::npos) {
        return true;
    }
    for (char c : host) {
        if (c != '.' && (c < '0' || c > '9')) {
            return false;
        }
    }
    return !host.empty();
}

}  // namespace

CompletionLatch::CompletionLatch(size_t count, std::function<void()> action)
    : m_remaining(count), m_action(std::move(action)) {
    if (count == 0) {
        fire();
    }
}

void CompletionLatch::count_down() {
    size_t remaining = m_remaining.load();
    // Never below zero: a count-down after the last one changes nothing.
    while (remaining > 0 && !m_remaining.compare_exchange_weak(remaining, remaining - 1)) {
    }
    // `remaining` keeps the value from before this call's decrement, so a single caller sees 1.
    // With a count of 2, the calls see 2, then 1, which fires, then 0.
    if (remaining == 1) {
        fire();
    }
}

void CompletionLatch::fire() {
    std::function<void()> action;
    {
        std::lock_guard lock(m_mutex);
        // Swapping under the lock leaves nothing for a second run, and the action itself runs with
        // the mutex released.
        action.swap(m_action);
    }
    if (action) {
        action();
    }
}

std::string site_host(std::string_view host) {
    // The 2 leaves room for IPv6 brackets. Length is measured before trimming, so 256 characters
    // are refused.
    if (host.size() > kMaxHostLength + 2) {
        return {};
    }
    std::string text;
    for (char c : host) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                             c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
        if (!allowed) {
            return {};
        }
        text += c;
    }
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        text = text.substr(1, text.size() - 2);
    }
    if (text.find_first_of("[]") != std::string::npos) {
        return {};
    }
    while (text.starts_with("www.")) {
        text.erase(0, 4);
    }
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

bool is_public_suffix(std::string_view host) {
    if (host.empty() || is_ip_literal(host)) {
        return false;
    }
    // libsoup needs a null-terminated string, which a string_view does not promise.
    const std::string text(host);
    return soup_tld_domain_is_public_suffix(text.c_str()) != FALSE;
}

bool record_matches(std::string_view host, std::string_view name) {
    if (host.empty() || name.empty() || is_public_suffix(host)) {
        return false;
    }
    if (name == host) {
        return true;
    }
    if (is_ip_literal(host) || is_ip_literal(name)) {
        return false;
    }
    // A parent domain of the host, provided it is a site of its own and not "com" or "co.uk".
    if (ends_with_label(host, name)) {
        // For "mail.example.co.uk" this accepts "example.co.uk" and rejects "co.uk". A sibling
        // such as "shop.example.co.uk" fails both label tests.
        return !is_public_suffix(name);
    }
    // A subdomain of the host.
    return ends_with_label(name, host);
}

std::vector<shell::DataStore> cleared_stores() {
    return {shell::DataStore::tabs(tabs::persistent_store_id()), shell::DataStore::chrome()};
}

void clear_records(SiteData& site_data, std::string_view host, shell::DataKinds kinds,
                   std::function<void()> action) {
    const std::string site = site_host(host);
    if (site.empty() || is_public_suffix(site)) {
        // Still run when nothing is cleared, so the tab reload in clear_site_data() does not
        // depend on a usable host.
        action();
        return;
    }
    const auto stores = cleared_stores();
    // Each store's callback shares ownership, keeping the latch alive after this function returns.
    auto latch = std::make_shared<CompletionLatch>(stores.size(), std::move(action));
    for (const auto& store : stores) {
        // The filter holds its own copy of the site, as the caller's view may be gone when it
        // runs.
        site_data.shell.website_data.remove_site_data(
            store, kinds, [site](const std::string& name) { return record_matches(site, name); },
            [latch] { latch->count_down(); });
    }
}

void clear_site_data_then(SiteData& site_data, std::string_view host,
                          std::function<void()> action) {
    clear_records(site_data, host, shell::DataKinds::All, std::move(action));
}

void clear_site_caches_then(SiteData& site_data, std::string_view host,
                            std::function<void()> action) {
    clear_records(site_data, host, shell::DataKinds::Caches, std::move(action));
}

void wipe_all(SiteData& site_data, std::function<void()> action) {
    const auto stores = cleared_stores();
    auto latch = std::make_shared<CompletionLatch>(stores.size(), std::move(action));
    for (const auto& store : stores) {
        site_data.shell.website_data.clear_store(store, [latch] { latch->count_down(); });
    }
}

bool wipe_within(SiteData& site_data, std::chrono::milliseconds cap) {
    // The promise lives as long as an answer may still come, however late.
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> done = finished->get_future();
    // set_value() throws on a second call, so this relies on the latch running its action once.
    wipe_all(site_data, [finished] { finished->set_value(); });
    // False means only that time ran out: the wipe is not cancelled.
    return done.wait_for(cap) == std::future_status::ready;
}

Result<Json> clear_site_data(SiteData& site_data, std::string host,
                             std::optional<std::string> tab_id) {
    if (!tab_id) {
        clear_records(site_data, host, shell::DataKinds::All, [] {});
        return Json(nullptr);
    }
    // Copied so that the reload does not depend on `site_data` still existing.
    shell::Shell platform = site_data.shell;
    const std::string label = labels::tab_label(*tab_id);
    // The reload also gives the page a fresh start after an error; a tab closed meanwhile is
    // not reloaded.
    clear_site_data_then(site_data, host, [platform, label]() mutable {
        // The check is made inside the posted task, so it reflects whether the view exists when
        // the reload is due.
        platform.threads.post_to_main([platform, label]() mutable {
            if (platform.web_views.has_web_view(label)) {
                platform.web_views.reload(label, false);
            }
        });
    });
    return Json(nullptr);
}

Result<Json> wipe_web_data(SiteData& site_data) {
    (void)wipe_within(site_data, kWipeCap);
    return Json(nullptr);
}

}  // namespace vessaro::privacy
