// The page-load handler's steps against a recording shell: which events a load start, a
// finished load and a failure produce, and which they must not.

#include "page/page_observer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "page/page_info_scripts.h"
#include "page/page_observation.h"
#include "page/page_report.h"
#include "support/download_settings.h"
#include "support/fake_shell.h"
#include "tabs/navigation_commands.h"
#include "tabs/tab_commands.h"
#include "tabs/tab_observer.h"
#include "tabs/user_agent.h"

namespace vessaro::page {
namespace {

using test::FakeShell;

// Loads reach page observation as they do in the browser: through the handlers of a tab made by
// create_tab, which keep the tab's generation and committed document first.
class PageObserving : public ::testing::Test {
protected:
    void SetUp() override {
        // Creating page observation subscribed it to the tabs' loads.
        tabs.observers.each([this](tabs::TabObserver& subscribed) { observer = &subscribed; });
        ASSERT_TRUE(observer);
        shell.windows.labels = {"main"};
        shell.web_views.page_scripts[std::string(kIdentityReadScript)] = "() => 'identity read'";
        ASSERT_TRUE(tabs::create_tab(tabs, "main", "p1", "about:blank", {0, 0, 800, 600}, false));
        spec = shell.web_views.specs().at("tab-p1");
        tab = tabs.states.find("p1");
        ASSERT_TRUE(tab);
        shell.web_views.answer_scripts = [this](const std::string&,
                                                const std::string&) -> shell::ScriptResult {
            return answer;
        };
    }
    void TearDown() override {
        // The pollers use the page observation and the tab: they stop before either goes.
        shell.threads.stop_workers();
    }

    std::vector<test::FakeEvents::Emitted> events_for_tab() const {
        std::vector<test::FakeEvents::Emitted> mine;
        for (auto& e : shell.events.emitted()) {
            if (e.payload.is_object() && e.payload.value("tabId", "") == tab->id()) {
                mine.push_back(e);
            }
        }
        return mine;
    }

    void started(const std::string& url) { spec.on_page_load(shell::PageLoadPhase::Started, url); }
    void committed(const std::string& url) {
        spec.on_page_load(shell::PageLoadPhase::Committed, url);
    }
    void finished(const std::string& url) {
        spec.on_page_load(shell::PageLoadPhase::Finished, url);
    }
    // A load of `url` from start to end.
    void load(const std::string& url) {
        started(url);
        committed(url);
        finished(url);
    }
    bool identity_sent() const {
        for (const auto& e : shell.events.emitted()) {
            if (e.event == "vessaro://identity") {
                return true;
            }
        }
        return false;
    }
    // Scripts evaluated in the page's own world, where the page's code can run.
    long page_world_evaluations() const {
        const auto ops = shell.web_views.operations();
        return std::count(ops.begin(), ops.end(), "eval tab-p1");
    }

    FakeShell shell;
    downloads::Downloads downloads{shell.platform, test::download_settings()};
    tabs::Tabs tabs{shell.platform, downloads};
    page::PageObservation page{tabs};
    tabs::TabObserver* observer = nullptr;
    shell::ChildWebViewSpec spec;
    std::shared_ptr<tabs::TabState> tab;
    shell::ScriptResult answer = std::optional<std::string>();
};

TEST_F(PageObserving, ALoadStartReportsLoadingSetsTheUserAgentAndStartsANewGeneration) {
    tab->icon_declared = true;
    started("https://www.netflix.com/browse");
    const auto events = events_for_tab();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].target, "main");
    EXPECT_EQ(to_json_text(events[0].payload),
              R"({"tabId":")" + tab->id() +
                  R"(","phase":"loading","url":"https://www.netflix.com/browse"})");
    EXPECT_EQ(tab->generation.load(), 1u);
    EXPECT_FALSE(tab->icon_declared.load());
    const auto ops = shell.web_views.operations();
    EXPECT_NE(
        std::find(ops.begin(), ops.end(),
                  "user-agent tab-" + tab->id() + " " + std::string(tabs::kEngineNativeUserAgent)),
        ops.end());
}

TEST_F(PageObserving, EveryFinishedLoadReportsReadyOnceEvenForAReloadOfTheSamePage) {
    answer = std::optional<std::string>(
        R"({"title":"Home","favicon":"https://a.example/f.png","iconDeclared":true})");
    for (int round = 0; round < 2; ++round) {
        load("https://a.example/");
        finished("https://a.example/");
    }
    std::vector<std::string> phases;
    for (const auto& e : events_for_tab()) {
        phases.push_back(e.payload["phase"]);
    }
    EXPECT_EQ(phases, (std::vector<std::string>{"loading", "ready", "loading", "ready"}));
    EXPECT_TRUE(tab->icon_declared.load());
    const auto last = events_for_tab().back().payload;
    EXPECT_EQ(last["title"], "Home");
    EXPECT_EQ(last["favicon"], "https://a.example/f.png");
}

TEST_F(PageObserving, AFailedLoadReportsTheErrorAndNoReadyAfterIt) {
    answer = std::optional<std::string>(R"({"title":"Old page"})");
    started("http://127.0.0.1:9/");
    spec.on_load_failed("http://127.0.0.1:9/", "Could not connect: Connection refused");
    finished("http://127.0.0.1:9/");
    const auto events = events_for_tab();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(
        to_json_text(events[1].payload),
        R"({"tabId":")" + tab->id() +
            R"(","phase":"error","url":"http://127.0.0.1:9/","error":"Could not connect: Connection refused"})");
}

TEST_F(PageObserving, AnIdentityIsReadOnlyFromATrustedCommittedDocumentAndForwardedOnce) {
    // Another host claims an identity of its own, and trust: nothing is even read from it.
    answer = std::optional<std::string>(
        R"({"title":"Me","trusted":true,"identity":{"name":"Eve","signedIn":true}})");
    load("https://evil.example/");
    load("http://vessaro.com/");
    EXPECT_FALSE(identity_sent());
    EXPECT_EQ(page_world_evaluations(), 0);

    answer =
        std::optional<std::string>(R"({"title":"Me","identity":{"name":"Ada","signedIn":true}})");
    load("https://app.vessaro.com/");
    load("https://app.vessaro.com/");
    int identities = 0;
    for (const auto& e : shell.events.emitted()) {
        if (e.event == "vessaro://identity") {
            ++identities;
            EXPECT_EQ(to_json_text(e.payload),
                      R"({"signedIn":true,"name":"Ada","avatarUrl":null,"mood":null,"mode":null})");
        }
    }
    EXPECT_EQ(identities, 1);
}

TEST_F(PageObserving, AnAnswerCountsForTheDocumentItWasAskedOfNotForWhereTheTabIsGoing) {
    answer =
        std::optional<std::string>(R"({"title":"Me","identity":{"name":"Eve","signedIn":true}})");
    // A hostile page is still answering when the tab is sent to the service (or back to it):
    // the view's address is already the service's, the committed document is not.
    load("https://evil.example/");
    ASSERT_TRUE(tabs::navigate_tab(tabs, "p1", "https://app.vessaro.com/"));
    finished("https://app.vessaro.com/");
    ASSERT_TRUE(tabs::go_back(tabs, "p1"));
    finished("https://app.vessaro.com/");
    EXPECT_FALSE(identity_sent());

    // A trusted document's identity read that comes back after the next load started counts
    // for nothing.
    shell.web_views.answer_scripts = [&](const std::string&,
                                         const std::string& script) -> shell::ScriptResult {
        if (script.find("identity read") != std::string::npos) {
            started("https://evil.example/");
        }
        return answer;
    };
    load("https://app.vessaro.com/");
    EXPECT_EQ(page_world_evaluations(), 1);
    EXPECT_FALSE(identity_sent());
}

TEST_F(PageObserving, AnAnswerForAnOlderNavigationOrAFailedEvaluationIsIgnored) {
    answer = Error{"script failed"};
    load("https://a.example/");
    EXPECT_EQ(events_for_tab().size(), 1u);

    // The answer arrives after the next navigation started.
    answer = std::optional<std::string>(R"({"title":"Late"})");
    shell.web_views.answer_scripts = [&](const std::string&,
                                         const std::string&) -> shell::ScriptResult {
        started("https://b.example/");
        return answer;
    };
    finished("https://a.example/");
    for (const auto& e : events_for_tab()) {
        EXPECT_NE(e.payload["phase"], "ready");
    }
}

TEST_F(PageObserving, APollOfAPageWithNeitherTitleNorIconReportsNothingUntilThePageHasOne) {
    // The first polls of a new tab read its empty first document while the page still loads.
    auto polls = std::make_shared<std::atomic<int>>(0);
    shell.web_views.answer_scripts = [polls](const std::string&,
                                             const std::string&) -> shell::ScriptResult {
        return std::optional<std::string>(++*polls <= 1 ? R"({"title":"","favicon":""})"
                                                        : R"({"title":"Slow"})");
    };
    started("http://127.0.0.1:9/slow");
    committed("http://127.0.0.1:9/slow");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (events_for_tab().size() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto events = events_for_tab();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_GE(polls->load(), 2);
    EXPECT_EQ(to_json_text(events[1].payload),
              R"({"tabId":")" + tab->id() + R"(","phase":"ready","title":"Slow"})");
}

TEST_F(PageObserving, TheOldDocumentIsNotPolledBetweenALoadStartAndItsCommit) {
    answer = std::optional<std::string>(R"({"title":"Old page"})");
    // The old document has its poller, as every committed document does (the tab's first one
    // since its creation); the next load's start ends it before its first poll, and no poller
    // runs until the new document commits.
    started("https://b.example/");
    std::this_thread::sleep_for(poll_delay(0) * 2);
    const auto polls = shell.web_views.operations();
    EXPECT_EQ(std::count(polls.begin(), polls.end(), "eval-shell tab-" + tab->id()), 0);
    ASSERT_EQ(events_for_tab().size(), 1u) << "only the loading event";

    answer = std::optional<std::string>(R"({"title":"New page"})");
    committed("https://b.example/");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (events_for_tab().size() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto events = events_for_tab();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].payload["title"], "New page");
}

TEST(ReadyStep, SendsOnlyWhenTitleOrFaviconChangedAndOmitsBlankOnes) {
    FakeShell shell;
    downloads::Downloads downloads{shell.platform, test::download_settings()};
    tabs::Tabs tabs{shell.platform, downloads};
    page::PageObservation page{tabs};
    tabs::TabState tab("r1");
    EXPECT_TRUE(ready_step(page, tab, "A", std::nullopt));
    EXPECT_FALSE(ready_step(page, tab, "A", std::nullopt));
    EXPECT_TRUE(ready_step(page, tab, "A", "https://x/f.ico"));
    EXPECT_TRUE(ready_step(page, tab, std::nullopt, std::nullopt));
    EXPECT_FALSE(ready_step(page, tab, std::nullopt, std::nullopt));
    const auto emitted = shell.events.emitted();
    ASSERT_EQ(emitted.size(), 3u);
    EXPECT_EQ(to_json_text(emitted[2].payload), R"({"tabId":"r1","phase":"ready"})");
}

}  // namespace
}  // namespace vessaro::page
