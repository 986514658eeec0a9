#include "page/page_observer.h"

#include "base/url.h"
#include "page/page_info_scripts.h"
#include "page/page_report.h"
#include "page/sign_in_requests.h"
#include "tabs/host_rules.h"
#include "tabs/tab_id.h"
#include "tabs/tab_observer.h"
#include "tabs/tab_owners.h"
#include "tabs/user_agent.h"

namespace vessaro::page {

namespace {

using ScriptAnswer = Result<std::optional<std::string>>;

bool url_is_trusted(const std::string& url) {
    auto parsed = Url::parse(url);
    return parsed && tabs::is_trusted_host(parsed->hostname());
}

// What one poller knows about its page, shared with the answers to its own polls.
struct PollerState {
    std::atomic<bool> trusted{false};
    std::atomic<bool> title_dynamic{false};
    std::atomic<uint32_t> unchanged_streak{0};
};

void handle_poll_answer(shell::Shell& shell, tabs::TabState& tab, PollerState& poller,
                        uint64_t generation, const ScriptAnswer& answer) {
    // A failed evaluation is ignored, and so is an answer that arrives after the next
    // navigation started: it describes a page that is on its way out.
    if (!answer || tab.generation.load() != generation) {
        return;
    }
    const PageReport report = parse_page_report(*answer);
    poller.trusted = report.trusted;
    if (report.title_dynamic) {
        poller.title_dynamic = true;
    }
    // Until the page being loaded commits, a poll reads the document before it. A new tab's
    // first document is empty, with neither title nor icon: it is no page to report as loaded,
    // and the finished load reports the page whatever it holds.
    const bool nothing_to_report = !report.title && !report.favicon;
    if (!nothing_to_report && ready_step(shell, tab, report.title, report.favicon)) {
        poller.unchanged_streak = 0;
    } else {
        ++poller.unchanged_streak;
    }
    if (report.icon_declared) {
        tab.icon_declared = true;
    }
    // The page's own word is not enough: the URL the shell sees must be trusted too.
    if (!report.trusted ||
        !url_is_trusted(shell.web_view_url(tabs::tab_label(tab.id())).value_or(""))) {
        return;
    }
    if (report.identity) {
        identity_step(shell, tab, *report.identity);
    }
    if (report.oauth_request) {
        if (auto request = accepted_oauth_request(*report.oauth_request)) {
            present_sign_in_request(shell, tab.id(), *request);
        }
    }
}

void run_poller(shell::Shell& shell, const std::shared_ptr<tabs::TabState>& tab,
                uint64_t generation, std::stop_token stop) {
    auto poller = std::make_shared<PollerState>();
    const std::string label = tabs::tab_label(tab->id());
    const std::string script = poll_script(shell);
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
        if (!shell.has_web_view(label)) {
            return;
        }
        shell.evaluate_script(label, script,
                              [&shell, tab, poller, generation](ScriptAnswer answer) {
                                  handle_poll_answer(shell, *tab, *poller, generation, answer);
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
    void tab_created(shell::Shell& shell, const std::shared_ptr<tabs::TabState>& tab) override {
        start_poller(shell, tab, tab->generation.load());
    }

    void load_started(shell::Shell& shell, const std::shared_ptr<tabs::TabState>& tab,
                      const std::string& url) override {
        tabs::emit_to_owner(shell, tab->id(), "tab://lifecycle", loading_payload(tab->id(), url));
        tabs::set_tab_user_agent(shell, tab->id(), tabs::ua_for_url(url));
        tab->icon_declared = false;
        tab->navigation_failed = false;
        // Every finished load reports "ready" once, a reload of the same page included: the
        // chrome shows the tab loading until it does.
        tab->clear_ready_key();
        // The old document stays in the view until the new one commits: its poller stops now,
        // and the new document's starts at the commit, so that nothing of the old page is
        // reported as this load's.
        ++tab->generation;
    }

    void load_committed(shell::Shell& shell, const std::shared_ptr<tabs::TabState>& tab,
                        const std::string&) override {
        start_poller(shell, tab, tab->generation.load());
    }

    void load_finished(shell::Shell& shell, const std::shared_ptr<tabs::TabState>& tab,
                       const std::string& url) override {
        if (tab->navigation_failed.load()) {
            return;
        }
        const uint64_t generation = tab->generation.load();
        const bool trusted = url_is_trusted(url);
        shell::Shell* sh = &shell;
        shell.evaluate_script(tabs::tab_label(tab->id()), finished_script(shell),
                              [sh, tab, generation, trusted](ScriptAnswer answer) {
                                  if (!answer || tab->generation.load() != generation) {
                                      return;
                                  }
                                  const PageReport report = parse_page_report(*answer);
                                  ready_step(*sh, *tab, report.title, report.favicon);
                                  if (report.icon_declared) {
                                      tab->icon_declared = true;
                                  }
                                  // An identity from a page whose URL is not trusted is dropped.
                                  if (trusted && report.identity) {
                                      identity_step(*sh, *tab, *report.identity);
                                  }
                              });
    }

    void load_failed(shell::Shell& shell, const std::shared_ptr<tabs::TabState>& tab,
                     const std::string& url, const std::string& error) override {
        // The failed navigation is over: its poller stops, and the end of the load that
        // follows is not reported as "ready" over the error.
        tab->navigation_failed = true;
        ++tab->generation;
        tabs::emit_to_owner(shell, tab->id(), "tab://lifecycle",
                            error_payload(tab->id(), url, error));
    }
};

}  // namespace

void install_page_observation() {
    tabs::set_tab_observer(std::make_shared<PageObserver>());
}

bool ready_step(shell::Shell& shell, tabs::TabState& tab, const std::optional<std::string>& title,
                const std::optional<std::string>& favicon) {
    if (!tab.replace_ready_key(ready_key(title, favicon))) {
        return false;
    }
    tabs::emit_to_owner(shell, tab.id(), "tab://lifecycle",
                        ready_payload(tab.id(), title, favicon));
    return true;
}

void identity_step(shell::Shell& shell, tabs::TabState& tab, const Json& identity) {
    if (tab.replace_identity(to_json_text(identity))) {
        tabs::emit_to_owner(shell, tab.id(), "vessaro://identity", identity);
    }
}

void start_poller(shell::Shell& shell, const std::shared_ptr<tabs::TabState>& tab,
                  uint64_t generation) {
    shell.start_worker([&shell, tab, generation](std::stop_token stop) {
        run_poller(shell, tab, generation, std::move(stop));
    });
}

}  // namespace vessaro::page
