#include "page/page_observer.h"

#include "base/labels.h"
#include "page/page_info_scripts.h"
#include "page/page_report.h"
#include "page/sign_in_requests.h"
#include "protocol/events.h"
#include "tabs/tab_id.h"
#include "tabs/user_agent.h"

namespace vessaro::page {

namespace {

using ScriptAnswer = Result<std::optional<std::string>>;

// What one poller knows about its page, shared with the answers to its own polls.
struct PollerState {
    std::atomic<bool> trusted{false};
    std::atomic<bool> title_dynamic{false};
    std::atomic<uint32_t> unchanged_streak{0};
};

// On a tab whose document of `generation` is trusted, reads what the page publishes (identity,
// sign-in request) in its own world and takes it only while that document is still the one
// committed in `generation`.
void read_identity(PageObservation& page, const std::shared_ptr<tabs::TabState>& tab,
                   uint64_t generation) {
    if (!tab->trusted_document(generation)) {
        return;
    }
    page.shell.web_views.evaluate_script(
        labels::tab_label(tab->id()), shell::ScriptWorld::Page,
        identity_read_script(page.shell.web_views), [&page, tab, generation](ScriptAnswer answer) {
            if (!answer || !tab->trusted_document(generation)) {
                return;
            }
            const PageReport report = parse_page_report(*answer);
            if (report.identity) {
                identity_step(page, *tab, *report.identity);
            }
            if (report.oauth_request) {
                if (auto request = accepted_oauth_request(*report.oauth_request)) {
                    present_sign_in_request(page, tab, generation, *request);
                }
            }
        });
}

void handle_poll_answer(PageObservation& page, const std::shared_ptr<tabs::TabState>& tab,
                        PollerState& poller, uint64_t generation, const ScriptAnswer& answer) {
    // A failed evaluation is ignored, and so is an answer that arrives after the next
    // navigation started: it describes a page that is on its way out.
    if (!answer || tab->generation.load() != generation) {
        return;
    }
    const PageReport report = parse_page_report(*answer);
    if (report.title_dynamic) {
        poller.title_dynamic = true;
    }
    // Until the page being loaded commits, a poll reads the document before it. A new tab's
    // first document is empty, with neither title nor icon: it is no page to report as loaded,
    // and the finished load reports the page whatever it holds.
    const bool nothing_to_report = !report.title && !report.favicon;
    if (!nothing_to_report && ready_step(page, *tab, report.title, report.favicon)) {
        poller.unchanged_streak = 0;
    } else {
        ++poller.unchanged_streak;
    }
    if (report.icon_declared) {
        tab->icon_declared = true;
    }
    // Trust is judged here, from the document that committed, never from the page's answer.
    poller.trusted = tab->trusted_document(generation);
    read_identity(page, tab, generation);
}

void run_poller(PageObservation& page, const std::shared_ptr<tabs::TabState>& tab,
                uint64_t generation, std::stop_token stop) {
    shell::WebViews& web_views = page.shell.web_views;
    auto poller = std::make_shared<PollerState>();
    const std::string label = labels::tab_label(tab->id());
    const std::string script = poll_script(web_views);
    uint32_t round = 0;
    for (;;) {
        if (!shell::sleep_unless_stopped(stop, poll_delay(round)) ||
            tab->generation.load() != generation) {
            return;
        }
        if (page_settled(tab->icon_declared.load(), poller->trusted.load(),
                         poller->title_dynamic.load(), poller->unchanged_streak.load())) {
            return;
        }
        if (!web_views.has_web_view(label)) {
            return;
        }
        web_views.evaluate_script(label, shell::ScriptWorld::Shell, script,
                                  [&page, tab, poller, generation](ScriptAnswer answer) {
                                      handle_poll_answer(page, tab, *poller, generation, answer);
                                  });
        auto next = next_round(round + 1, poller->title_dynamic.load());
        if (!next) {
            return;
        }
        round = *next;
    }
}

class PageObserver final : public tabs::TabObserver {
public:
    explicit PageObserver(PageObservation& page) : m_page(page) {}

    void tab_created(const std::shared_ptr<tabs::TabState>& tab) override {
        start_poller(m_page, tab, tab->generation.load());
    }

    void load_started(const std::shared_ptr<tabs::TabState>& tab, const std::string& url) override {
        m_page.tabs.owners.emit_to_owner(m_page.shell.events, tab->id(),
                                         protocol::events::kTabLifecycle,
                                         loading_payload(tab->id(), url));
        tabs::set_tab_user_agent(m_page.shell.web_views, tab->id(), tabs::ua_for_url(url));
        tab->icon_declared = false;
        tab->navigation_failed = false;
        // Every finished load reports "ready" once, a reload of the same page included: the
        // chrome shows the tab loading until it does.
        tab->clear_ready_key();
        // The old document stays in the view until the new one commits: its poller stops now
        // (the tab began a new generation), and the new document's starts at the commit, so
        // that nothing of the old page is reported as this load's.
    }

    void load_committed(const std::shared_ptr<tabs::TabState>& tab, const std::string&) override {
        start_poller(m_page, tab, tab->generation.load());
    }

    void load_finished(const std::shared_ptr<tabs::TabState>& tab, const std::string&) override {
        if (tab->navigation_failed.load()) {
            return;
        }
        const uint64_t generation = tab->generation.load();
        PageObservation* page = &m_page;
        m_page.shell.web_views.evaluate_script(
            labels::tab_label(tab->id()), shell::ScriptWorld::Shell,
            finished_script(m_page.shell.web_views), [page, tab, generation](ScriptAnswer answer) {
                if (!answer || tab->generation.load() != generation) {
                    return;
                }
                const PageReport report = parse_page_report(*answer);
                ready_step(*page, *tab, report.title, report.favicon);
                if (report.icon_declared) {
                    tab->icon_declared = true;
                }
                read_identity(*page, tab, generation);
            });
    }

    void load_failed(const std::shared_ptr<tabs::TabState>& tab, const std::string& url,
                     const std::string& error) override {
        // The failed navigation is over: its poller has stopped (the tab began a new
        // generation), and the end of the load that follows is not reported as "ready" over
        // the error.
        tab->navigation_failed = true;
        m_page.tabs.owners.emit_to_owner(m_page.shell.events, tab->id(),
                                         protocol::events::kTabLifecycle,
                                         error_payload(tab->id(), url, error));
    }

private:
    PageObservation& m_page;
};

}  // namespace

PageObservation::PageObservation(tabs::Tabs& observed) : tabs(observed), shell(observed.shell) {
    tabs.observers.subscribe(std::make_shared<PageObserver>(*this));
}

bool ready_step(PageObservation& page, tabs::TabState& tab, const std::optional<std::string>& title,
                const std::optional<std::string>& favicon) {
    if (!tab.replace_ready_key(ready_key(title, favicon))) {
        return false;
    }
    page.tabs.owners.emit_to_owner(page.shell.events, tab.id(), protocol::events::kTabLifecycle,
                                   ready_payload(tab.id(), title, favicon));
    return true;
}

void identity_step(PageObservation& page, tabs::TabState& tab, const Json& identity) {
    if (tab.replace_identity(to_json_text(identity))) {
        page.tabs.owners.emit_to_owner(page.shell.events, tab.id(), protocol::events::kIdentity,
                                       identity);
    }
}

void start_poller(PageObservation& page, const std::shared_ptr<tabs::TabState>& tab,
                  uint64_t generation) {
    page.shell.threads.start_worker([&page, tab, generation](std::stop_token stop) {
        run_poller(page, tab, generation, std::move(stop));
    });
}

}  // namespace vessaro::page
