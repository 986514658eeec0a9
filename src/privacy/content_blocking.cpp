/*
 * Turns the configured block list into an engine rule list and keeps each tab's web view on it,
 * unless the page's origin is an exception. start prepares the list; on success list_ready records
 * its identifier and has it applied to open tabs. TabRules reports navigations to apply, which
 * decides in a task on the main thread. The last origin of each tab is remembered so that
 * apply_to_all_tabs can repeat the decision. m_mutex guards that map and the ready identifier,
 * while DisabledOrigins has its own lock.
 */
#include "privacy/content_blocking.h"

#include <cstdio>

#include "base/config.h"
#include "base/labels.h"
#include "base/url.h"

namespace vessaro::privacy {

namespace {

// No page's origin is longer than this (a scheme, a host of at most 253 characters and a
// port); longer texts are no origin the shell would ever ask about.
constexpr size_t kMaxOriginLength = 512;
// At most this many exceptions are kept; the rest of a longer list is ignored.
constexpr size_t kMaxDisabledOrigins = 50'000;

// Upper case is not folded: an entry with a capital letter is dropped. Of the characters allowed
// here or in paths, only "." is special in a url-filter pattern, so rule_list_json need escape
// nothing else.
bool is_host_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// Follows each tab's page loads and gives its web view the rules for the page's origin.
class TabRules final : public tabs::TabObserver {
public:
    explicit TabRules(ContentBlocking& blocking) : m_blocking(blocking) {}

    void configure_tab(const tabs::TabState&, const std::string& url,
                       shell::ChildWebViewSpec& spec) override {
        const std::string origin = origin_of(url);
        if (!origin.empty()) {
            // The web view is not built yet, so the filter goes into its spec instead of through
            // apply. The origin is not remembered here; apply_to_all_tabs falls back on the web
            // view's URL.
            spec.content_filter = m_blocking.filter_for(origin);
        }
    }
    void load_started(const std::shared_ptr<tabs::TabState>& tab, const std::string& url) override {
        follow(*tab, url);
    }
    void load_redirected(const std::shared_ptr<tabs::TabState>& tab,
                         const std::string& url) override {
        follow(*tab, url);
    }
    void tab_created(const std::shared_ptr<tabs::TabState>&) override {}
    void load_committed(const std::shared_ptr<tabs::TabState>&, const std::string&) override {}
    void load_finished(const std::shared_ptr<tabs::TabState>&, const std::string&) override {}
    void load_failed(const std::shared_ptr<tabs::TabState>&, const std::string&,
                     const std::string&) override {}

private:
    // An address without a usable origin leaves the tab with the rules it had.
    void follow(const tabs::TabState& tab, const std::string& url) {
        const std::string origin = origin_of(url);
        if (!origin.empty()) {
            m_blocking.apply(tab.id(), origin);
        }
    }

    // Held by reference, so the ContentBlocking must outlive every call to this observer.
    ContentBlocking& m_blocking;
};

// One line of text, bounded, for standard error.
std::string one_line(std::string text) {
    constexpr size_t kLimit = 300;
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text.size() > kLimit ? text.substr(0, kLimit) + "..." : text;
}

}  // namespace

bool is_usable_entry(std::string_view entry) {
    const size_t slash = entry.find('/');
    // Without a slash, `slash` is npos and the whole entry is the host.
    const std::string_view host = entry.substr(0, slash);
    if (host.empty() || host.front() == '.' || host.back() == '.' ||
        host.find("..") != std::string_view::npos) {
        return false;
    }
    for (char c : host) {
        if (!is_host_char(c)) {
            return false;
        }
    }
    if (slash == std::string_view::npos) {
        return true;
    }
    const std::string_view path = entry.substr(slash + 1);
    // "ads.example/" is refused because nothing follows its slash, while "ads.example/js/" passes.
    if (path.empty()) {
        return false;
    }
    for (char c : path) {
        if (!is_host_char(c) && c != '/' && c != '_') {
            return false;
        }
    }
    return true;
}

std::vector<std::string> usable_entries(const std::vector<std::string>& list) {
    std::vector<std::string> entries;
    for (const auto& entry : list) {
        if (is_usable_entry(entry)) {
            entries.push_back(entry);
        }
    }
    return entries;
}

// Entries must have passed is_usable_entry, as they are pasted in unchecked. The pattern has no
// end anchor, so "ads.example/js" also matches "ads.example/js/a.js". An empty list gives "[]".
std::string rule_list_json(const std::vector<std::string>& entries) {
    std::string json = "[";
    for (const auto& entry : entries) {
        if (json.size() > 1) {
            json += ',';
        }
        // Backslashes appear doubled, as JSON strings escape them; entries hold nothing else
        // that needs escaping.
        json +=
            R"({"action":{"type":"block"},"trigger":{"load-type":["third-party"],"url-filter":"^https?://([a-z0-9_-]+\\.)*)";
        for (char c : entry) {
            if (c == '.') {
                // Two backslashes in the JSON text are one in the pattern: "ads.example" is
                // written as ads\\.example and matches a literal dot.
                json += R"(\\.)";
            } else {
                json += c;
            }
        }
        json += "\"}}";
    }
    json += ']';
    return json;
}

// For the single entry "a": 5381 * 33 + 97 = 177670, then 177670 * 33 + 10 = 5863120, which ends
// the identifier as 00000000005976d0. Only entries are hashed, so a change to the rule template in
// rule_list_json does not change the identifier by itself.
std::string rule_list_identifier(const std::vector<std::string>& entries) {
    uint64_t hash = 5381;
    for (const auto& entry : entries) {
        for (unsigned char byte : entry) {
            hash = hash * 33 + byte;
        }
        // The 10 marks the end of an entry, so "ab", "c" and "a", "bc" are hashed as different
        // byte sequences.
        hash = hash * 33 + 10;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(kRuleListPrefix) + hex;
}

std::string origin_of(std::string_view url) {
    auto parsed = Url::parse(url);
    return parsed ? parsed->origin() : std::string();
}

bool DisabledOrigins::contains(const std::string& origin) const {
    std::lock_guard lock(m_mutex);
    return m_origins.count(origin) > 0;
}

void DisabledOrigins::set(const std::string& origin, bool disabled) {
    std::lock_guard lock(m_mutex);
    if (!disabled) {
        // Removal works even when the set is full. An origin over either limit is ignored without
        // an error, and blocking stays on for it.
        m_origins.erase(origin);
    } else if (origin.size() <= kMaxOriginLength && m_origins.size() < kMaxDisabledOrigins) {
        m_origins.insert(origin);
    }
}

void DisabledOrigins::replace(const std::vector<std::string>& origins) {
    std::set<std::string, std::less<>> replacement;
    for (const auto& origin : origins) {
        // The set's size is what counts, so duplicates and over-long origins do not use up the
        // limit.
        if (replacement.size() == kMaxDisabledOrigins) {
            break;
        }
        if (origin.size() <= kMaxOriginLength) {
            replacement.insert(origin);
        }
    }
    // The new set is built before locking, so readers wait only for the swap. The old set is freed
    // after the lock is released.
    std::lock_guard lock(m_mutex);
    m_origins.swap(replacement);
}

size_t DisabledOrigins::size() const {
    std::lock_guard lock(m_mutex);
    return m_origins.size();
}

ContentBlocking::ContentBlocking(tabs::Tabs& observed) : tabs(observed) {
    // Navigations are followed from here on, even before start: their origins are remembered while
    // no list is ready.
    tabs.observers.subscribe(std::make_shared<TabRules>(*this));
}

void ContentBlocking::start(std::function<void()> then) {
    const std::vector<std::string> entries = usable_entries(config().block_list);
    std::string identifier = rule_list_identifier(entries);
    // The callback captures `this`, so the object must still exist when preparation ends.
    tabs.shell.filters.prepare_filter(
        identifier, rule_list_json(entries),
        [this, identifier, then = std::move(then)](Result<void> prepared) {
            if (prepared) {
                list_ready(identifier);
            } else {
                // Blocking stays off for this run; the chrome cannot tell.
                std::fprintf(stderr, "vessaro: content blocking is off: the block list %s: %s\n",
                             identifier.c_str(), one_line(prepared.error()).c_str());
            }
            // The default argument of start is an empty function, and calling one would throw.
            if (then) {
                then();
            }
        });
}

void ContentBlocking::list_ready(std::string identifier) {
    {
        // The lock ends before apply_to_all_tabs, whose task takes the same non-recursive mutex.
        // The identifier is stored first because filter_for reads it for each tab.
        std::lock_guard lock(m_mutex);
        m_ready = identifier;
    }
    tabs.shell.filters.remove_stored_filters(std::string(kRuleListPrefix), identifier);
    apply_to_all_tabs();
}

std::optional<std::string> ContentBlocking::ready_list() const {
    std::lock_guard lock(m_mutex);
    return m_ready;
}

// Nothing means either that the origin is an exception or that no list is ready; callers treat
// both alike.
std::optional<std::string> ContentBlocking::filter_for(const std::string& origin) const {
    if (!is_enabled(origin)) {
        return std::nullopt;
    }
    return ready_list();
}

void ContentBlocking::apply(const std::string& tab_id, const std::string& origin) {
    // Decided on the main thread, in the order asked, so the last decision for a tab is made
    // with the exceptions and the list as they are by then.
    tabs.shell.threads.post_to_main([this, tab_id, origin] {
        const std::string label = labels::tab_label(tab_id);
        if (!tabs.shell.web_views.has_web_view(label)) {
            std::lock_guard lock(m_mutex);
            // Forgetting the origin keeps closed tabs from piling up in the map.
            m_tab_origins.erase(tab_id);
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            m_tab_origins[tab_id] = origin;
        }
        // Called outside the lock, since filter_for takes m_mutex itself through ready_list.
        tabs.shell.filters.set_web_view_filter(label, filter_for(origin));
    });
}

void ContentBlocking::apply_to_all_tabs() {
    tabs.shell.threads.post_to_main([this] {
        // The binary search below relies on these identifiers being in ascending order.
        const std::vector<std::string> ids = tabs.owners.tab_ids();
        std::map<std::string, std::string> known;
        {
            std::lock_guard lock(m_mutex);
            // Tabs closed meanwhile are forgotten here.
            std::erase_if(m_tab_origins, [&](const auto& entry) {
                return !std::binary_search(ids.begin(), ids.end(), entry.first);
            });
            // Copied so that the lock is free again before the web views are asked and apply is
            // called.
            known = m_tab_origins;
        }
        for (const auto& id : ids) {
            const std::string label = labels::tab_label(id);
            auto found = known.find(id);
            std::string origin;
            if (found != known.end()) {
                origin = found->second;
            } else if (auto url = tabs.shell.web_views.web_view_url(label)) {
                origin = origin_of(*url);
            }
            // A tab with neither a remembered origin nor a URL that parses is passed over.
            if (!origin.empty()) {
                apply(id, origin);
            }
        }
    });
}

Result<Json> set_blocking_enabled(ContentBlocking& blocking, std::string id, std::string origin,
                                  bool enabled) {
    // The exception is stored before apply, whose task reads it. Only the tab `id` is updated;
    // other tabs on the same origin keep their rules until they are next applied.
    blocking.disabled.set(origin, !enabled);
    if (!origin.empty()) {
        blocking.apply(id, origin);
    }
    return Json(nullptr);
}

Result<Json> get_blocking_enabled(ContentBlocking& blocking, std::string origin) {
    // Answers from the exceptions alone, so it is true even when no rule list is ready.
    return Json(blocking.is_enabled(origin));
}

Result<Json> set_blocking_disabled_origins(ContentBlocking& blocking,
                                           std::vector<std::string> origins) {
    // Replaced first, so that the tasks posted next decide with the new exceptions.
    blocking.disabled.replace(origins);
    blocking.apply_to_all_tabs();
    return Json(nullptr);
}

}  // namespace vessaro::privacy
