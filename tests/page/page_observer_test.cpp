// The page-load handler's steps against a recording shell: which events a load start, a
// finished load and a failure produce, and which they must not.

#include "page/page_observer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "page/page_observation.h"
#include "page/page_report.h"
#include "support/fake_shell.h"
#include "tabs/tab_observer.h"
#include "tabs/user_agent.h"

namespace vessaro::page {
namespace {

using test::FakeShell;

class PageObserving : public ::testing::Test {
protected:
    void SetUp() override {
        // Creating page observation subscribed it to the tabs' loads.
        tabs.observers.each([this](tabs::TabObserver& subscribed) { observer = &subscribed; });
        ASSERT_TRUE(observer);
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

    FakeShell shell;
    tabs::Tabs tabs{shell.platform};
    page::PageObservation page{tabs};
    tabs::TabObserver* observer = nullptr;
    std::shared_ptr<tabs::TabState> tab = std::make_shared<tabs::TabState>("p1");
    shell::ScriptResult answer = std::optional<std::string>();
};

TEST_F(PageObserving, ALoadStartReportsLoadingSetsTheUserAgentAndStartsANewGeneration) {
    tab->icon_declared = true;
    observer->load_started(tab, "https://www.netflix.com/browse");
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
    for (int load = 0; load < 2; ++load) {
        observer->load_started(tab, "https://a.example/");
        observer->load_finished(tab, "https://a.example/");
        observer->load_finished(tab, "https://a.example/");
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
    observer->load_started(tab, "http://127.0.0.1:9/");
    observer->load_failed(tab, "http://127.0.0.1:9/", "Could not connect: Connection refused");
    observer->load_finished(tab, "http://127.0.0.1:9/");
    const auto events = events_for_tab();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(
        to_json_text(events[1].payload),
        R"({"tabId":")" + tab->id() +
            R"(","phase":"error","url":"http://127.0.0.1:9/","error":"Could not connect: Connection refused"})");
}

TEST_F(PageObserving, AnIdentityIsForwardedOnceFromATrustedUrlAndNeverFromAnotherHost) {
    // Another host claims an identity of its own: nothing is forwarded.
    answer =
        std::optional<std::string>(R"({"title":"Me","identity":{"name":"Eve","signedIn":true}})");
    observer->load_started(tab, "https://evil.example/");
    observer->load_finished(tab, "https://evil.example/");
    for (const auto& e : shell.events.emitted()) {
        EXPECT_NE(e.event, "vessaro://identity") << to_json_text(e.payload);
    }

    answer =
        std::optional<std::string>(R"({"title":"Me","identity":{"name":"Ada","signedIn":true}})");
    observer->load_started(tab, "https://app.vessaro.com/");
    observer->load_finished(tab, "https://app.vessaro.com/");
    observer->load_started(tab, "https://app.vessaro.com/");
    observer->load_finished(tab, "https://app.vessaro.com/");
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

TEST_F(PageObserving, AnAnswerForAnOlderNavigationOrAFailedEvaluationIsIgnored) {
    answer = Error{"script failed"};
    observer->load_started(tab, "https://a.example/");
    observer->load_finished(tab, "https://a.example/");
    EXPECT_EQ(events_for_tab().size(), 1u);

    // The answer arrives after the next navigation started.
    answer = std::optional<std::string>(R"({"title":"Late"})");
    shell.web_views.answer_scripts = [&](const std::string&,
                                         const std::string&) -> shell::ScriptResult {
        observer->load_started(tab, "https://b.example/");
        return answer;
    };
    observer->load_finished(tab, "https://a.example/");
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
    shell::ChildWebViewSpec view;
    view.label = "tab-" + tab->id();
    view.url = "http://127.0.0.1:9/slow";
    ASSERT_TRUE(shell.web_views.add_child_web_view("main", view));
    observer->load_started(tab, view.url);
    observer->load_committed(tab, view.url);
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
    shell::ChildWebViewSpec view;
    view.label = "tab-" + tab->id();
    view.url = "https://a.example/";
    ASSERT_TRUE(shell.web_views.add_child_web_view("main", view));
    // The old document has its poller, as every committed document does; the next load's start
    // ends it before its first poll, and no poller runs until the new document commits.
    observer->tab_created(tab);
    observer->load_started(tab, "https://b.example/");
    std::this_thread::sleep_for(poll_delay(0) * 2);
    const auto polls = shell.web_views.operations();
    EXPECT_EQ(std::count(polls.begin(), polls.end(), "eval tab-" + tab->id()), 0);
    ASSERT_EQ(events_for_tab().size(), 1u) << "only the loading event";

    answer = std::optional<std::string>(R"({"title":"New page"})");
    observer->load_committed(tab, "https://b.example/");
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
    tabs::Tabs tabs{shell.platform};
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
