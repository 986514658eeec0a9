// The camera and microphone prompt against a recording shell: what the dialog says, whose
// origin it names, and how its answers, refusals, navigations and a page that keeps asking are
// handled.

#include "privacy/media_permission.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "support/download_settings.h"
#include "support/fake_shell.h"
#include "tabs/tab_commands.h"

namespace vessaro::privacy {
namespace {

using test::FakeShell;

// What a page hears back: nothing yet, or its answer.
struct Heard {
    // Empty until the page is answered, so EXPECT_FALSE(heard->answer) means no answer yet, while
    // a refusal is compared with std::optional<bool>(false).
    std::optional<bool> answer;
    // Counted apart from the value, because a second answer would overwrite the first and
    // otherwise go unnoticed.
    int answers = 0;
};

// The callback holds its own share of the record, so a late answer still has somewhere to land
// when a test has dropped the pointer that ask() returned.
shell::MediaAnswer recorder(const std::shared_ptr<Heard>& heard) {
    return [heard](bool allow) {
        heard->answer = allow;
        ++heard->answers;
    };
}

// The fields run microphone first, then camera, so {false, true} asks for the camera alone.
constexpr shell::MediaRequest kCamera{false, true};
constexpr shell::MediaRequest kMicrophone{true, false};
constexpr shell::MediaRequest kBoth{true, true};

// Calls MediaPermissions directly on tab states it drives by hand. No web view or page-load
// handler takes part, so a navigation here changes the tab's state without dismissing an open
// dialog.
class MediaPrompt : public ::testing::Test {
protected:
    // Brings a tab to a committed document by way of a started load, the state in which a request
    // can reach the user. The dialog for id "t1" is then found under the web view label "tab-t1".
    std::shared_ptr<tabs::TabState> open_tab(const std::string& id, const std::string& url) {
        auto tab = std::make_shared<tabs::TabState>(id);
        tabs.states.add(tab);
        tab->load_started();
        tab->load_committed(url);
        return tab;
    }

    // Returns the record rather than the answer: a request refused at once has its answer filled
    // in on return, and one that opened a dialog gets it when the prompt is answered.
    std::shared_ptr<Heard> ask(const std::shared_ptr<tabs::TabState>& tab,
                               shell::MediaRequest request = kCamera) {
        auto heard = std::make_shared<Heard>();
        media.request(tab, request, recorder(heard));
        return heard;
    }

    // Counts the dialogs of all tabs together, so tests with two tabs must add both up.
    size_t open_prompts() const { return shell.windows.open_prompts().size(); }

    // The order of these members matters: each is built from ones above it, and destruction runs
    // in reverse, so nothing outlives what it was given.
    FakeShell shell;
    downloads::Downloads downloads{shell.platform, test::download_settings()};
    tabs::Tabs tabs{shell.platform, downloads};
    MediaPermissions media{tabs};
};

TEST(MediaPromptText, NamesTheOriginAndTheDevices) {
    EXPECT_EQ(media_prompt_question("https://meet.example", kCamera),
              "Allow https://meet.example to use your camera?");
    EXPECT_EQ(media_prompt_question("https://meet.example", kMicrophone),
              "Allow https://meet.example to use your microphone?");
    EXPECT_EQ(media_prompt_question("http://127.0.0.1:8080", kBoth),
              "Allow http://127.0.0.1:8080 to use your camera and microphone?");
}

// The path, query and fragment of the address are left out of the question, which names the origin
// alone.
TEST_F(MediaPrompt, AsksInADialogForTheTabWithTheTextsAndButtons) {
    auto tab = open_tab("t1", "https://meet.example/room/1?x=y#z");
    auto heard = ask(tab, kBoth);
    EXPECT_FALSE(heard->answer);
    const auto prompts = shell.windows.open_prompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].web_view, "tab-t1");
    EXPECT_EQ(prompts[0].prompt.question,
              "Allow https://meet.example to use your camera and microphone?");
    EXPECT_EQ(prompts[0].prompt.detail, "The page keeps access until you leave it.");
    EXPECT_EQ(prompts[0].prompt.refuse_label, "Don't Allow");
    EXPECT_EQ(prompts[0].prompt.allow_label, "Allow");
}

TEST_F(MediaPrompt, NamesTheCommittedDocumentsOriginOrRefusesWithoutAsking) {
    struct Case {
        std::string committed;
        std::optional<std::string> origin;  // nothing: refused at once
    };
    // 300 + 8 = 308 characters, more than the 253 a DNS name may have. Such a host is refused
    // rather than shown shortened, while the long but valid one above appears whole.
    const std::string long_host = std::string(300, 'a') + ".example";
    const Case cases[] = {
        {"https://meet.example:8443/a/b", "https://meet.example:8443"},
        {"https://MEET.Example/", "https://meet.example"},
        {"https://user:pw@meet.example/", "https://meet.example"},
        {"http://127.0.0.1:9000/", "http://127.0.0.1:9000"},
        {"http://[::1]:9000/", "http://[::1]:9000"},
        {"https://bücher.example/", "https://xn--bcher-kva.example"},
        {"https://a.very.long.sub.domain.of.a.site.example/",
         "https://a.very.long.sub.domain.of.a.site.example"},
        {"https://" + long_host + "/", std::nullopt},
        {"about:blank", std::nullopt},
        {"data:text/html,<p>hi", std::nullopt},
        {"file:///home/user/page.html", std::nullopt},
        {"not a url", std::nullopt},
    };
    int number = 0;
    for (const auto& c : cases) {
        // A new tab for each case, since the refusal that closes one case's dialog would otherwise
        // hold for the next request.
        const std::string id = "t" + std::to_string(++number);
        auto heard = ask(open_tab(id, c.committed));
        const auto prompts = shell.windows.open_prompts();
        if (c.origin) {
            // Stops the test here if no dialog opened, because back() on an empty list is
            // undefined.
            ASSERT_FALSE(prompts.empty()) << c.committed;
            EXPECT_EQ(prompts.back().prompt.question,
                      "Allow " + *c.origin + " to use your camera?");
            EXPECT_FALSE(heard->answer) << c.committed;
            // Closes the dialog so that the count below is zero in both branches and the next case
            // starts with none open.
            shell.windows.answer_prompt("tab-" + id, false);
        } else {
            EXPECT_EQ(heard->answer, std::optional<bool>(false)) << c.committed;
        }
        EXPECT_EQ(open_prompts(), 0u) << c.committed;
    }
}

TEST_F(MediaPrompt, TheUsersAnswerReachesThePageOnce) {
    for (bool allowed : {true, false}) {
        // Separate tabs keep the two answers independent of each other.
        auto tab = open_tab(allowed ? "yes" : "no", "https://meet.example/");
        auto heard = ask(tab);
        ASSERT_TRUE(shell.windows.answer_prompt("tab-" + tab->id(), allowed));
        EXPECT_EQ(heard->answer, std::optional<bool>(allowed));
        EXPECT_EQ(heard->answers, 1);
    }
}

TEST_F(MediaPrompt, ARefusalHoldsForTheRestOfTheDocument) {
    auto tab = open_tab("t1", "https://nag.example/");
    // No answer has been given yet, so the dialog is open and waiting for the refusal below.
    ASSERT_TRUE(ask(tab)->answers == 0);
    shell.windows.answer_prompt("tab-t1", false);
    // The page asks again and again: refused at once, never asked.
    for (int i = 0; i < 1000; ++i) {
        // Even rounds ask for both devices and odd ones for the microphone, though the user
        // refused the camera alone: the refusal covers the document, whatever device it asks for
        // next.
        auto heard = ask(tab, i % 2 ? kMicrophone : kBoth);
        ASSERT_EQ(heard->answer, std::optional<bool>(false));
    }
    EXPECT_EQ(open_prompts(), 0u);
    // The next document may ask.
    tab->load_started();
    // The same origin again, which shows that the refusal is tied to the document and not to the
    // site.
    tab->load_committed("https://nag.example/again");
    auto heard = ask(tab);
    EXPECT_FALSE(heard->answer);
    EXPECT_EQ(open_prompts(), 1u);
}

// An allowance answers the one request it was given for. The later microphone request opens a
// dialog of its own, even in the same document.
TEST_F(MediaPrompt, AnAllowedRequestDoesNotAllowTheNextOneWithoutAsking) {
    auto tab = open_tab("t1", "https://meet.example/");
    ask(tab);
    shell.windows.answer_prompt("tab-t1", true);
    auto again = ask(tab, kMicrophone);
    EXPECT_FALSE(again->answer);
    EXPECT_EQ(open_prompts(), 1u);
}

TEST_F(MediaPrompt, OneDialogPerTabAtATime) {
    auto first = open_tab("t1", "https://meet.example/");
    auto other = open_tab("t2", "https://other.example/");
    auto asking = ask(first);
    for (int i = 0; i < 100; ++i) {
        // Requests made while the tab's dialog is open are refused at once, not queued behind it.
        // They leave the open dialog and its pending answer alone.
        ASSERT_EQ(ask(first)->answer, std::optional<bool>(false));
    }
    EXPECT_EQ(open_prompts(), 1u);
    // Another tab has a dialog of its own.
    auto elsewhere = ask(other);
    EXPECT_FALSE(elsewhere->answer);
    EXPECT_EQ(open_prompts(), 2u);
    // Once the first is answered, the tab may ask again.
    shell.windows.answer_prompt("tab-t1", true);
    EXPECT_EQ(asking->answer, std::optional<bool>(true));
    ask(first);
    // The second tab's dialog, still unanswered, plus the new one of the first tab.
    EXPECT_EQ(open_prompts(), 2u);
}

// Between a load's start and its commit there is no settled document to name. A failed load does
// not restore the earlier one's right to ask, so the second request is refused too.
TEST_F(MediaPrompt, ARequestWhileALoadIsUnderWayIsRefusedWithoutAsking) {
    auto tab = open_tab("t1", "https://meet.example/");
    tab->load_started();
    EXPECT_EQ(ask(tab)->answer, std::optional<bool>(false));
    tab->load_failed();
    EXPECT_EQ(ask(tab)->answer, std::optional<bool>(false));
    EXPECT_EQ(open_prompts(), 0u);
}

TEST_F(MediaPrompt, AnAnswerForADocumentThatWasLeftIsARefusal) {
    auto tab = open_tab("t1", "https://meet.example/");
    auto heard = ask(tab);
    tab->load_started();
    tab->load_committed("https://meet.example/next");
    // The user allows, but the document that asked is gone. The page hears a refusal, so the
    // allowance cannot pass to the document now in the tab, even one of the same origin.
    shell.windows.answer_prompt("tab-t1", true);
    EXPECT_EQ(heard->answer, std::optional<bool>(false));
    // That was no refusal by the user of the new document.
    ask(tab);
    // Had the late answer been kept as a refusal, this request would have been turned down without
    // a dialog.
    EXPECT_EQ(open_prompts(), 1u);
}

TEST_F(MediaPrompt, ARequestForNoDeviceIsRefused) {
    auto tab = open_tab("t1", "https://meet.example/");
    EXPECT_EQ(ask(tab, shell::MediaRequest{false, false})->answer, std::optional<bool>(false));
    EXPECT_EQ(open_prompts(), 0u);
}

// The refusal must go with the tab's state and not be remembered by id. The inner scope also drops
// the test's own pointer to the closed tab before a new state takes the id.
TEST_F(MediaPrompt, ATabOpenedAgainUnderAClosedTabsIdStartsAfresh) {
    {
        auto closed = open_tab("t1", "https://meet.example/");
        ask(closed);
        shell.windows.answer_prompt("tab-t1", false);
        tabs.states.forget("t1");
    }
    auto reopened = open_tab("t1", "https://meet.example/");
    ask(reopened);
    EXPECT_EQ(open_prompts(), 1u);
}

// Through the tab's own handlers, as the shell calls them.
class MediaPromptWiring : public ::testing::Test {
protected:
    // Opens a tab and plays a full load through its handlers, because a request before the commit
    // would be refused. It checks with EXPECT_TRUE since the ASSERT macros cannot be used in a
    // function that returns a value.
    shell::ChildWebViewSpec create(tabs::Tabs& in, const std::string& id) {
        EXPECT_TRUE(
            tabs::create_tab(in, "main", id, "https://meet.example/", {0, 80, 800, 600}, false));
        auto spec = shell.web_views.specs().at("tab-" + id);
        spec.on_page_load(shell::PageLoadPhase::Started, "https://meet.example/");
        spec.on_page_load(shell::PageLoadPhase::Committed, "https://meet.example/");
        return spec;
    }

    FakeShell shell;
};

TEST_F(MediaPromptWiring, ANavigationStartDismissesTheDialogAsARefusal) {
    downloads::Downloads downloads{shell.platform, test::download_settings()};
    tabs::Tabs tabs{shell.platform, downloads};
    // Must exist before a request comes in: it is what takes the tab's media requests, as the last
    // test shows by leaving it out.
    MediaPermissions media{tabs};
    auto spec = create(tabs, "t1");
    ASSERT_TRUE(spec.on_media_request);
    auto heard = std::make_shared<Heard>();
    spec.on_media_request(kCamera, recorder(heard));
    ASSERT_EQ(shell.windows.open_prompts().size(), 1u);

    // The start alone is enough: the dialog is dismissed and the page answered before the new
    // document commits.
    spec.on_page_load(shell::PageLoadPhase::Started, "https://elsewhere.example/");
    const auto ops = shell.windows.operations();
    EXPECT_NE(std::find(ops.begin(), ops.end(), "dismiss-prompts tab-t1"), ops.end());
    EXPECT_EQ(heard->answer, std::optional<bool>(false));
    EXPECT_EQ(shell.windows.open_prompts().size(), 0u);

    // The next document asks afresh.
    spec.on_page_load(shell::PageLoadPhase::Committed, "https://elsewhere.example/");
    auto next = std::make_shared<Heard>();
    spec.on_media_request(kMicrophone, recorder(next));
    ASSERT_EQ(shell.windows.open_prompts().size(), 1u);
    // The question names the new document's origin, and its being asked at all shows that the
    // dismissal did not count as the user's refusal.
    EXPECT_EQ(shell.windows.open_prompts()[0].prompt.question,
              "Allow https://elsewhere.example to use your microphone?");
}

// No MediaPermissions is built here, so nothing handles the request. The page must still hear a
// refusal instead of waiting for an answer that never comes.
TEST_F(MediaPromptWiring, ARequestNobodyTakesIsRefused) {
    downloads::Downloads downloads{shell.platform, test::download_settings()};
    tabs::Tabs tabs{shell.platform, downloads};
    auto spec = create(tabs, "t1");
    auto heard = std::make_shared<Heard>();
    spec.on_media_request(kBoth, recorder(heard));
    EXPECT_EQ(heard->answer, std::optional<bool>(false));
    EXPECT_TRUE(shell.windows.open_prompts().empty());
}

}  // namespace
}  // namespace vessaro::privacy
