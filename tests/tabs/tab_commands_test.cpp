// The tab registry's commands against a recording shell: what is built, moved, closed and
// recorded, and what bad input leaves behind (nothing).

#include "tabs/tab_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/app_info.h"
#include "support/download_settings.h"
#include "support/fake_shell.h"
#include "support/temp_dir.h"
#include "tabs/navigation_commands.h"
#include "tabs/open_external.h"
#include "tabs/tab_icon.h"
#include "tabs/tab_owners.h"
#include "tabs/tab_scripts.h"
#include "tabs/tab_settings.h"
#include "tabs/tab_url.h"
#include "tabs/user_agent.h"

namespace vessaro::tabs {
namespace {

using test::FakeShell;

// Loads the page scripts from their source directory, so the tests see the real text with its
// placeholders. A file that cannot be opened gives an empty string, not an error.
std::string read_script(const std::string& name) {
    std::ifstream file(std::string(VESSARO_PAGE_SCRIPTS_DIR) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The commands run against a fake shell that records what it is asked to do. Tests call a command
// or one of the handlers in a web view's spec, then compare the recorded specs, operations,
// scripts and events.
class TabCommands : public ::testing::Test {
protected:
    void SetUp() override {
        shell.windows.labels = {"main", "win-2"};
        // The commands fetch page scripts by name from the shell, so the fake must hold them
        // before a tab is created.
        for (const char* name : {"tab-content.js", "tab-watch.js", "trusted-host.js",
                                 "session-set.js", "session-clear.js"}) {
            shell.web_views.page_scripts[name] = read_script(name);
        }
    }

    // Builds an ordinary, not private, tab of 800 by 600 placed 80 below the top.
    Result<Json> create(const std::string& id, const std::string& url = "https://example.com/",
                        const std::string& chrome = "main") {
        return create_tab(tabs, chrome, id, url, {0, 80, 800, 600}, false);
    }

    // An id without a recorded owner reads as "main". Tests that check the owner therefore create
    // their tab for "win-2", which cannot be mistaken for that default.
    std::string owner(const std::string& id) const { return tabs.owners.owner_chrome(id); }

    FakeShell shell;
    downloads::Downloads downloads{shell.platform, test::download_settings()};
    Tabs tabs{shell.platform, downloads};
};

TEST_F(TabCommands, CreateTabBuildsTheWebViewAndRecordsItsOwner) {
    ASSERT_TRUE(create("c1", "https://www.youtube.com/watch?v=1", "win-2"));
    const auto views = shell.web_views.specs();
    // Web views are labelled "tab-" followed by the tab's id; the operations use the same label.
    ASSERT_EQ(views.count("tab-c1"), 1u);
    const auto& spec = views.at("tab-c1");
    EXPECT_EQ(spec.url, "https://www.youtube.com/watch?v=1");
    EXPECT_EQ(spec.user_agent, kEngineNativeUserAgent);
    EXPECT_FALSE(spec.is_private);
    EXPECT_EQ(spec.bounds.y, 80);
    ASSERT_EQ(spec.init_scripts.size(), 1u);
    // The version goes in as a quoted JSON literal in place of its placeholder, which must be gone
    // from the finished script.
    EXPECT_NE(
        spec.init_scripts[0].find("const APP_VERSION = " + to_json_text(Json(kVersion)) + ";"),
        std::string::npos);
    EXPECT_EQ(spec.init_scripts[0].find(kAppVersionPlaceholder), std::string::npos);
    // The sign-in bridge judges its document with the trusted-host rule, domain written in.
    EXPECT_EQ(spec.init_scripts[0].find(kTrustedLocationPlaceholder), std::string::npos);
    EXPECT_NE(spec.init_scripts[0].find("const domain = \"vessaro.com\";"), std::string::npos);
    // The watch script is passed on unchanged, and to the shell's own script world, apart from the
    // init scripts.
    EXPECT_EQ(spec.shell_world_scripts, std::vector<std::string>{read_script("tab-watch.js")});
    const std::array<uint8_t, 16> store{'V', 'E', 'S', 'S', 'A', 'R', 'O', '-',
                                        'B', 'R', 'O', 'W', 'S', 'E', 'R', 1};
    EXPECT_EQ(spec.data_store_id, store);
    EXPECT_EQ(owner("c1"), "win-2");
    const auto ops = shell.web_views.operations();
    // Creating a tab records other operations too, so the test looks for this one among them.
    EXPECT_NE(std::find(ops.begin(), ops.end(), "fullscreen tab-c1"), ops.end());
}

TEST_F(TabCommands, CreateTabRefusesBadInputAndBuildsAndRecordsNothing) {
    struct Case {
        std::string chrome, id, url;
        shell::Rect bounds;
        std::string error;
    };
    // Each case breaks one rule and keeps the rest valid: an unknown window, addresses without a
    // scheme or with a space in the host, ids of the wrong form, and sizes outside 0 to 32767.
    const Case cases[] = {
        {"win-9", "b1", "https://example.com/", {0, 0, 10, 10}, "window win-9 missing"},
        {"win-2", "b2", "example.com", {0, 0, 10, 10}, "invalid url: example.com"},
        {"win-2", "b3", "/relative/path", {0, 0, 10, 10}, "invalid url: /relative/path"},
        {"win-2",
         "b4",
         "http://exa mple.com/",
         {0, 0, 10, 10},
         "invalid url: http://exa mple.com/"},
        {"win-2",
         "b/5",
         "https://example.com/",
         {0, 0, 10, 10},
         "invalid tab id \"b/5\": a tab id is 1 to 64 ASCII letters, digits, '-' or '_'"},
        {"win-2",
         "",
         "https://example.com/",
         {0, 0, 10, 10},
         "invalid tab id \"\": a tab id is 1 to 64 ASCII letters, digits, '-' or '_'"},
        {"win-2",
         "b6",
         "https://example.com/",
         {0, 0, -1, 10},
         "invalid bounds: \"width\" is -1.0; x, y, width and height must each be from 0 to 32767"},
        {"win-2",
         "b7",
         "https://example.com/",
         {0, 0, 10, 1e12},
         "invalid bounds: \"height\" is 1000000000000.0; x, y, width and height must each be from "
         "0 to 32767"},
    };
    for (const auto& c : cases) {
        auto created = create_tab(tabs, c.chrome, c.id, c.url, c.bounds, false);
        ASSERT_FALSE(created) << c.id;
        // The whole message is compared, including the input it quotes, so a change of wording in
        // the command has to be made here too.
        EXPECT_EQ(created.error(), c.error);
        // No owner was recorded: a recorded one would read as the requested chrome.
        EXPECT_EQ(owner(c.id), "main") << c.id;
    }
    // Refusal comes before the shell is touched, so there is no view and no operation to undo.
    EXPECT_TRUE(shell.web_views.specs().empty());
    EXPECT_TRUE(shell.web_views.operations().empty());
}

TEST_F(TabCommands, ASecondTabWithTheSameIdReplacesTheOwnerAndFailsWithTheShellsError) {
    ASSERT_TRUE(create("d1"));
    auto again = create("d1", "https://example.com/", "win-2");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "a web view labelled tab-d1 already exists");
    // The new owner is recorded although the build fails, so the first tab's events go to "win-2"
    // from here on.
    EXPECT_EQ(owner("d1"), "win-2");
}

TEST_F(TabCommands, ShowTabPlacesTheActiveTabAndParksTheOthersWithoutResizing) {
    ASSERT_TRUE(create("s1"));
    ASSERT_TRUE(create("s2"));
    ASSERT_TRUE(create("s3"));
    // Creating the tabs has already filled the record; its length is kept so that only what
    // show_tab adds is compared.
    const auto before = shell.web_views.operations().size();
    // The list is walked in order: s1 is parked, "gone" has no web view and is passed over, s2 is
    // placed and s3 parked. The parked tabs get no bounds operation, so their size stays as it
    // was.
    ASSERT_TRUE(show_tab(shell.web_views, "s2", {"s1", "gone", "s2", "s3"}, {0, 90, 1000, 700}));
    auto ops = shell.web_views.operations();
    ops.erase(ops.begin(), ops.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(ops, (std::vector<std::string>{"park tab-s1", "bounds tab-s2 0,90,1000,700",
                                             "park tab-s3"}));

    // An id missing from the list shows nothing; an empty list does nothing.
    ASSERT_TRUE(show_tab(shell.web_views, "s9", {"s1", "s2"}, {0, 90, 1000, 700}));
    ASSERT_TRUE(show_tab(shell.web_views, "s1", {}, {0, 90, 1000, 700}));
    ops = shell.web_views.operations();
    // The last two entries are the parks from the call with "s9". Had the empty list recorded
    // anything, it would have pushed them out of this window.
    EXPECT_EQ(std::vector<std::string>(ops.end() - 2, ops.end()),
              (std::vector<std::string>{"park tab-s1", "park tab-s2"}));

    // Bad bounds are refused before anything moves.
    const auto count = shell.web_views.operations().size();
    // 1e6 lies above the upper bound of 32767 and -5 below the lower one of 0. The count compared
    // afterwards shows that not even the parking of the other tab was begun.
    EXPECT_FALSE(show_tab(shell.web_views, "s1", {"s1", "s2"}, {0, 0, 1e6, 10}));
    EXPECT_FALSE(set_content_bounds(shell.web_views, "s1", {-5, 0, 10, 10}));
    EXPECT_EQ(shell.web_views.operations().size(), count);
}

TEST_F(TabCommands, SetContentBoundsMovesTheActiveTabAndIgnoresAMissingOne) {
    ASSERT_TRUE(create("m1"));
    ASSERT_TRUE(set_content_bounds(shell.web_views, "m1", {10, 20, 30, 40}));
    ASSERT_TRUE(set_content_bounds(shell.web_views, "nobody", {10, 20, 30, 40}));
    // The call for "nobody" succeeds without an operation, so the move of m1 is still the last
    // one.
    EXPECT_EQ(shell.web_views.operations().back(), "bounds tab-m1 10,20,30,40");
}

TEST_F(TabCommands, CloseTabClosesAndForgetsTheOwnerAndSucceedsTwice) {
    ASSERT_TRUE(create("x1", "https://example.com/", "win-2"));
    ASSERT_TRUE(close_tab(tabs, "x1"));
    EXPECT_EQ(shell.web_views.specs().count("tab-x1"), 0u);
    // Back to the default for an unknown id, which shows that the record of "win-2" is gone.
    EXPECT_EQ(owner("x1"), "main");
    ASSERT_TRUE(close_tab(tabs, "x1"));
}

TEST_F(TabCommands, NavigateTabChecksTheUrlThenTheTab) {
    ASSERT_TRUE(create("n1"));
    EXPECT_EQ(navigate_tab(tabs, "n1", "not a url").error(), "invalid url: not a url");
    EXPECT_EQ(navigate_tab(tabs, "n1", "relative/x").error(), "invalid url: relative/x");
    // The address is valid here, so the error is about the tab, and names it by its plain id
    // without the "tab-" prefix.
    EXPECT_EQ(navigate_tab(tabs, "zz", "https://example.com/").error(), "no tab zz");
    // The address is normalised before the engine gets it: scheme and host are lower-cased and the
    // space becomes %20.
    ASSERT_TRUE(navigate_tab(tabs, "n1", "HTTPS://Example.COM/a b"));
    EXPECT_EQ(shell.web_views.operations().back(), "navigate tab-n1 https://example.com/a%20b");
    // A mail address the user typed goes to the desktop; the page stays.
    ASSERT_TRUE(navigate_tab(tabs, "n1", "mailto:someone@example.com"));
    // Still the navigation from before, so the mail address added none.
    EXPECT_EQ(shell.web_views.operations().back(), "navigate tab-n1 https://example.com/a%20b");
    EXPECT_EQ(shell.app.opened(), std::vector<std::string>{"mailto:someone@example.com"});
}

TEST_F(TabCommands, PageLinksToMailPhoneAndMessagesGoToTheDesktopOnAGestureAndAtAPace) {
    ASSERT_TRUE(create("l1"));
    ASSERT_TRUE(create("l2"));
    const auto specs = shell.web_views.specs();
    const auto& first = specs.at("tab-l1");
    const auto& second = specs.at("tab-l2");
    // None of these reaches the engine, whether or not the desktop gets it.
    EXPECT_FALSE(first.on_navigation({"mailto:a@example.com?attach=/etc/passwd", false}));
    // The handler returns whether the engine may go on. It says no to these links in any case;
    // whether the desktop gets them is decided separately.
    EXPECT_FALSE(first.on_navigation({"tel:+15550100", true}));
    // Refused for the desktop because the tel link has just used this tab's allowance. The same
    // link from the second tab on the next line goes through, as that tab has its own.
    EXPECT_FALSE(first.on_navigation({"sms:+15550100", true}));
    EXPECT_FALSE(second.on_navigation({"sms:+15550100", true}));
    EXPECT_TRUE(first.on_navigation({"https://example.com/next", false}));
    EXPECT_TRUE(first.on_navigation({"about:blank", false}));
    // No gesture, nothing; one hand-off per tab in two seconds, each tab on its own.
    EXPECT_EQ(shell.app.opened(), (std::vector<std::string>{"tel:+15550100", "sms:+15550100"}));
}

TEST_F(TabCommands, PagesOpenTabsOnlyOnAGestureOnlyForWebPagesAndOnlyAFew) {
    ASSERT_TRUE(create("w1", "https://example.com/", "win-2"));
    const auto spec = shell.web_views.specs().at("tab-w1");
    struct Case {
        shell::NavigationRequest request;
        bool opens;
    };
    // The order of the cases matters. The seven refused at the start do not count towards the
    // limit, or the three after them could not open; those three then use it up for the last one.
    const Case cases[] = {
        {{"https://example.com/popup", false}, false},
        {{"file:///etc/passwd", true}, false},
        {{"data:text/html,<p>hi", true}, false},
        {{"javascript:alert(1)", true}, false},
        {{"about:srcdoc", true}, false},
        {{"", true}, false},
        {{"example.com", true}, false},
        {{"https://example.com/popup", true}, true},
        {{"about:blank", true}, true},
        {{"http://example.com/third", true}, true},
        // A fourth within two seconds is one too many.
        {{"https://example.com/fourth", true}, false},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        spec.on_new_window(c.request);
        if (c.opens) {
            expected.push_back(c.request.url);
        }
    }
    std::vector<std::string> opened;
    for (const auto& event : shell.events.emitted()) {
        // The events go to the chrome that owns the tab, not to the default "main".
        EXPECT_EQ(event.target, "win-2");
        EXPECT_EQ(event.event, "tab://open-new");
        opened.push_back(event.payload.get<std::string>());
    }
    EXPECT_EQ(opened, expected);
}

TEST_F(TabCommands, IconsFromTheTabsEngineGoToTheOwnerChromeOnlyAsBoundedPngData) {
    ASSERT_TRUE(create("i1", "https://example.com/", "win-2"));
    // The handler is copied out of the spec, so the test can call it as the engine would.
    const auto on_icon = shell.web_views.specs().at("tab-i1").on_icon;
    ASSERT_TRUE(on_icon);
    const std::string prefix = "data:image/png;base64,";
    // 32 KiB of PNG is 43 692 characters of base64.
    const std::string largest = prefix + std::string(43688, 'A') + "AAA=";
    struct Case {
        std::string what;
        std::string data;
        bool forwarded;
    };
    // Empty data is forwarded, as it tells the chrome that the icon is gone. The larger PNG
    // decodes to 32772 bytes, four past the bound. The one cut short has ten characters after the
    // prefix, which is not a multiple of four.
    const Case cases[] = {
        {"a PNG", prefix + "iVBORw0KGgo=", true},
        {"no icon any more", "", true},
        {"the largest PNG", largest, true},
        {"a larger one", prefix + std::string(43696, 'A'), false},
        {"an icon URL", "https://tracker.example/icon.png", false},
        {"another image type", "data:image/svg+xml;base64,PHN2Zz4=", false},
        {"an empty PNG", prefix, false},
        {"text that is not base64", prefix + "iVBO\"><script>", false},
        {"base64 cut short", prefix + "iVBORw0KGg", false},
    };
    for (const Case& c : cases) {
        // The predicate and the handler are held to the same column, so they cannot drift apart.
        EXPECT_EQ(is_tab_icon_data(c.data), c.forwarded) << c.what;
        const size_t before = shell.events.emitted().size();
        on_icon(c.data);
        const auto emitted = shell.events.emitted();
        // Must stop the test on a mismatch: the checks below read the last event, which would
        // otherwise belong to an earlier case.
        ASSERT_EQ(emitted.size(), before + (c.forwarded ? 1 : 0)) << c.what;
        if (c.forwarded) {
            EXPECT_EQ(emitted.back().target, "win-2") << c.what;
            EXPECT_EQ(emitted.back().event, "tab://icon") << c.what;
            EXPECT_EQ(emitted.back().payload, (Json{{"tabId", "i1"}, {"data", c.data}})) << c.what;
        }
    }
}

TEST_F(TabCommands, AddressChangesGoToTheOwnerChromeWithTheirHistoryCutToABoundedLength) {
    ASSERT_TRUE(create("u1", "https://example.com/", "win-2"));
    const auto on_address = shell.web_views.specs().at("tab-u1").on_address;
    ASSERT_TRUE(on_address);
    const std::string base = "https://example.com/?q=";
    // A two-byte character whose second byte would be the first one past the bound.
    const std::string straddling =
        base + std::string(kMaxReportedUrlBytes - base.size() - 1, 'a') + "\xC3\xA9" + "tail";
    struct Case {
        std::string what;
        shell::PageAddress address;
        std::string reported_url;
    };
    // An address of exactly the bound passes whole and a longer one loses its end. In the last
    // case the two-byte character starts on the last byte allowed, so cutting at the bound would
    // leave half of it; the cut moves back by one byte instead.
    const Case cases[] = {
        {"a redirect's target",
         {"https://example.com/sub/", false, false},
         "https://example.com/sub/"},
        {"a fragment jump",
         {"https://example.com/sub/#part", true, false},
         "https://example.com/sub/#part"},
        {"a step back", {"https://example.com/sub/", false, true}, "https://example.com/sub/"},
        {"the longest address",
         {base + std::string(kMaxReportedUrlBytes - base.size(), 'a'), true, true},
         base + std::string(kMaxReportedUrlBytes - base.size(), 'a')},
        {"a longer one",
         {base + std::string(100000, 'a'), true, false},
         base + std::string(kMaxReportedUrlBytes - base.size(), 'a')},
        {"a cut through a character",
         {straddling, false, false},
         straddling.substr(0, kMaxReportedUrlBytes - 1)},
    };
    for (const Case& c : cases) {
        const size_t before = shell.events.emitted().size();
        on_address(c.address);
        const auto emitted = shell.events.emitted();
        // Exactly one event for each report: a long address is shortened, not dropped or split.
        ASSERT_EQ(emitted.size(), before + 1) << c.what;
        EXPECT_EQ(emitted.back().target, "win-2") << c.what;
        EXPECT_EQ(emitted.back().event, "tab://url") << c.what;
        // The two history flags are passed on as the engine gave them, also when the address was
        // cut.
        EXPECT_EQ(emitted.back().payload, (Json{{"tabId", "u1"},
                                                {"url", c.reported_url},
                                                {"canGoBack", c.address.can_go_back},
                                                {"canGoForward", c.address.can_go_forward}}))
            << c.what;
    }
}

TEST_F(TabCommands, FocusingATabGivesItsWebViewTheKeyboardFocus) {
    ASSERT_TRUE(create("k1"));
    ASSERT_TRUE(focus_tab(shell.web_views, "k1"));
    // The command takes the tab's id; the operation shows that it was turned into the web view's
    // label.
    EXPECT_EQ(shell.web_views.operations().back(), "focus tab-k1");
}

TEST_F(TabCommands, FindAsksTheEngineAndReportsItsAnswerToEveryListener) {
    ASSERT_TRUE(create("f1"));
    // The engine finds "needle" only; it never answers for a web view it does not have.
    shell.web_views.find_answer = [](const std::string&, const shell::FindRequest& request) {
        return request.query == "needle";
    };
    // The two flags are the direction, with true for forward, and whether case must match. The
    // three calls cover both values of each.
    ASSERT_TRUE(find_in_tab(shell.platform, "f1", "needle", true, false));
    ASSERT_TRUE(find_in_tab(shell.platform, "f1", "hay", false, true));
    ASSERT_TRUE(find_in_tab(shell.platform, "gone", "needle", true, false));
    auto ops = shell.web_views.operations();
    // Drops what creating the tab recorded and keeps the three searches.
    ops.erase(ops.begin(), ops.end() - 3);
    EXPECT_EQ(ops, (std::vector<std::string>{"find tab-f1 needle forward ignore-case",
                                             "find tab-f1 hay backward match-case",
                                             "find tab-gone needle forward ignore-case"}));
    const auto emitted = shell.events.emitted();
    // Three searches but two answers: the one for "gone" is put to the engine and gets no reply,
    // so nothing is reported for it.
    ASSERT_EQ(emitted.size(), 2u);
    for (const auto& event : emitted) {
        // The result is addressed to all listeners, unlike the tab events that go to the owner
        // chrome.
        EXPECT_EQ(event.target, "*");
        EXPECT_EQ(event.event, "tab://find-result");
    }
    // The payload is compared as text, which also fixes the order of its members.
    EXPECT_EQ(to_json_text(emitted[0].payload), R"({"tabId":"f1","found":true})");
    EXPECT_EQ(to_json_text(emitted[1].payload), R"({"tabId":"f1","found":false})");
}

TEST_F(TabCommands, SetTabSessionHandsTheTokenOnlyToATrustedCommittedDocument) {
    EXPECT_EQ(set_tab_session(tabs, "nope", "tok").error(), "no tab nope");
    ASSERT_TRUE(create("k1"));
    const auto spec = shell.web_views.specs().at("tab-k1");
    // Plays a whole load in the engine's order, the start and then the commit. The token depends
    // on the committed address.
    const auto load = [&](const std::string& url) {
        spec.on_page_load(shell::PageLoadPhase::Started, url);
        spec.on_page_load(shell::PageLoadPhase::Committed, url);
    };
    // Nothing has committed yet, then an untrusted page has: no token, and no script either.
    ASSERT_TRUE(set_tab_session(tabs, "k1", "tok"));
    // The right domain over plain http is not trusted.
    load("http://vessaro.com/");
    ASSERT_TRUE(set_tab_session(tabs, "k1", "tok"));
    // Both calls succeeded all the same: withholding the token is not reported as an error.
    EXPECT_TRUE(shell.web_views.scripts().empty());

    load("https://app.vessaro.com/");
    ASSERT_TRUE(set_tab_session(tabs, "k1", std::string("a\"b</script>\u2028")));
    // On its way to another page the trusted one is trusted no longer.
    ASSERT_TRUE(navigate_tab(tabs, "k1", "https://example.com/"));
    // The navigation has only been asked for, with no commit yet, but it already ends the trust in
    // the page shown. The token "late" is therefore not sent.
    ASSERT_TRUE(set_tab_session(tabs, "k1", "late"));
    // Clearing needs no trusted page, so its script runs here although the token before it was
    // withheld.
    ASSERT_TRUE(set_tab_session(tabs, "k1", std::nullopt));
    const auto scripts = shell.web_views.scripts();
    // One script hands over the first trusted token and one clears the session; the other three
    // calls left none.
    ASSERT_EQ(scripts.size(), 2u);
    // The quote inside the token is escaped, so the token stays one string literal in the script.
    EXPECT_NE(scripts[0].find(R"("a\"b</script>)"), std::string::npos);
    // The script checks the location once more when it runs, because the page may have changed
    // since the shell looked.
    EXPECT_NE(scripts[0].find("isTrustedLocation(window.location)"), std::string::npos);
    EXPECT_NE(scripts[0].find("const domain = \"vessaro.com\";"), std::string::npos);
    EXPECT_NE(scripts[0].find("const trustLoopback = false;"), std::string::npos);
    // The clearing script carries no token, only a null detail, and goes without the check.
    EXPECT_EQ(scripts[1].find("isTrustedLocation"), std::string::npos);
    EXPECT_NE(scripts[1].find("detail: null"), std::string::npos);
    auto ops = shell.web_views.operations();
    // Both scripts run in the shell's script world, not in the page's own.
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "eval-shell tab-k1"), 2);
}

TEST_F(TabCommands, LinksThePageMayHaveClickedOpenOnItsAllowanceAndTheUsersOnlyForWebPages) {
    ASSERT_TRUE(create("l1", "https://example.com/", "win-2"));
    const auto spec = shell.web_views.specs().at("tab-l1");
    using shell::LinkTarget;
    // `by_user` marks a choice the shell saw itself, as against a click reported by the page.
    struct Case {
        shell::NavigationRequest request;
        LinkTarget target;
        bool by_user;
        const char* sent;  // The event sent, or nothing.
    };
    // The links a, c and d use up the page's three openings; the refused ones between them do not
    // count, and e is one too many. f and g still open after that, since the user's own choices
    // are not charged to the page. The address is checked in either case, so the last two are
    // refused.
    const Case cases[] = {
        {{"https://example.com/a", true},
         LinkTarget::BackgroundTab,
         false,
         "tab://open-background https://example.com/a"},
        // A click without the user's gesture is the page's own, and refused.
        {{"https://example.com/b", false}, LinkTarget::BackgroundTab, false, nullptr},
        {{"file:///etc/passwd", true}, LinkTarget::BackgroundTab, false, nullptr},
        {{"https://example.com/c", true},
         LinkTarget::BackgroundTab,
         false,
         "tab://open-background https://example.com/c"},
        {{"http://example.com/d", true},
         LinkTarget::BackgroundTab,
         false,
         "tab://open-background http://example.com/d"},
        // A fourth click within two seconds is one too many.
        {{"https://example.com/e", true}, LinkTarget::BackgroundTab, false, nullptr},
        // Presses the shell saw and menu choices are the user's own; only web pages and
        // about:blank open.
        {{"https://example.com/f", true},
         LinkTarget::BackgroundTab,
         true,
         "tab://open-background https://example.com/f"},
        {{"https://example.com/g", true},
         LinkTarget::NewWindow,
         true,
         "tab://open-window https://example.com/g"},
        {{"javascript:alert(1)", true}, LinkTarget::NewWindow, true, nullptr},
        {{"file:///etc/passwd", true}, LinkTarget::BackgroundTab, true, nullptr},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        spec.on_open_link(c.request, c.target, c.by_user);
        // A null `sent` means that the case must leave no event at all.
        if (c.sent) {
            expected.emplace_back(c.sent);
        }
    }
    // The page's own new tabs share the clicks' allowance.
    spec.on_new_window({"https://example.com/h", true});

    std::vector<std::string> sent;
    for (const auto& event : shell.events.emitted()) {
        EXPECT_EQ(event.target, "win-2");
        sent.push_back(event.event + " " + event.payload.get<std::string>());
    }
    // The comparison covers order and number, so an event for h, asked for through on_new_window
    // once the allowance was spent, would show up here as one too many.
    EXPECT_EQ(sent, expected);
}

TEST_F(TabCommands, ZoomStepsAreKeptPerSiteWithinTheTabAndFollowItsCommits) {
    ASSERT_TRUE(create("z1", "https://a.example/"));
    const auto spec = shell.web_views.specs().at("tab-z1");
    // Reads the whole record at each call and keeps the percentages: "zoom tab-z1 110" becomes
    // "110". The lists below therefore grow from one check to the next.
    const auto zooms = [&] {
        std::vector<std::string> result;
        for (const auto& op : shell.web_views.operations()) {
            if (op.starts_with("zoom ")) {
                result.push_back(op.substr(std::string("zoom tab-z1 ").size()));
            }
        }
        return result;
    };
    // From 100 the steps go to 110, then 125, then back to 110.
    ASSERT_TRUE(zoom_tab(tabs, "z1", "in"));
    ASSERT_TRUE(zoom_tab(tabs, "z1", "in"));
    ASSERT_TRUE(zoom_tab(tabs, "z1", "out"));
    // Control and the wheel step the same way.
    spec.on_zoom_wheel(1);
    // A wheel value of 1 has gone up to 125 and -1 comes back to 110, the same steps as the
    // command takes.
    spec.on_zoom_wheel(-1);
    EXPECT_EQ(zooms(), (std::vector<std::string>{"110", "125", "110", "125", "110"}));

    // Another site shows at its own size; back on the first, its level returns.
    spec.on_page_load(shell::PageLoadPhase::Committed, "https://b.example/");
    // The path differs from the first page but the site is the same, so 110 returns after the 100
    // of b.example. The reset that follows sets 100.
    spec.on_page_load(shell::PageLoadPhase::Committed, "https://a.example/other");
    ASSERT_TRUE(zoom_tab(tabs, "z1", "reset"));
    EXPECT_EQ(zooms(),
              (std::vector<std::string>{"110", "125", "110", "125", "110", "100", "110", "100"}));

    // An unknown step is an error, while an unknown tab is quietly accepted. Neither reaches the
    // engine, so the count stays at eight.
    EXPECT_FALSE(zoom_tab(tabs, "z1", "sideways"));
    EXPECT_TRUE(zoom_tab(tabs, "gone", "in"));
    EXPECT_EQ(zooms().size(), 8u);
}

TEST_F(TabCommands, MouseHistoryButtonsAndHardReloadReachTheWebView) {
    ASSERT_TRUE(create("h1"));
    const auto spec = shell.web_views.specs().at("tab-h1");
    const size_t before = shell.web_views.operations().size();
    // The sign gives the direction in the tab's history: -1 goes back and 1 forward.
    spec.on_history_button(-1);
    spec.on_history_button(1);
    ASSERT_TRUE(reload_tab(tabs, "h1", false));
    // The flag asks for a hard reload, which the shell receives as an operation of its own.
    ASSERT_TRUE(reload_tab(tabs, "h1", true));
    ASSERT_TRUE(focus_tab(shell.web_views, "h1"));
    const auto all = shell.web_views.operations();
    const std::vector<std::string> ops(all.begin() + static_cast<long>(before), all.end());
    EXPECT_EQ(ops, (std::vector<std::string>{"back tab-h1", "forward tab-h1", "reload tab-h1",
                                             "hard-reload tab-h1", "focus tab-h1"}));
}

TEST_F(TabCommands, ADownloadReportsToTheChromeThatOwnedTheTabWhenItStarted) {
    test::TempDir dir("tab-downloads");
    ASSERT_TRUE(dir) << dir.error();
    // Both directories lie inside the temporary one, so the staged and the finished file are
    // removed with it.
    shell.app.cache = dir / "cache";
    shell.app.downloads = dir / "Downloads";
    ASSERT_TRUE(create("d1", "https://example.com/", "win-2"));
    const auto handler = shell.web_views.specs().at("tab-d1").on_download;
    // The 7 identifies the download and is used again in `finished`. The path returned is where
    // the engine is to write, so the test puts the file there in the engine's place.
    const auto staged = handler.decide_destination({7, "https://example.com/a.txt", {}});
    ASSERT_TRUE(staged);
    test::write_plain(*staged, "hello");
    // The tab moves to another window (or closes) before its download ends.
    tabs.owners.record("d1", "main");
    // The owner has changed since the download started, which is the point of the test: the order
    // of these two calls must stay.
    handler.finished(7, true);
    std::vector<std::string> targets;
    for (const auto& e : shell.events.emitted()) {
        if (e.event == "tab://download") {
            targets.push_back(e.target + " " + e.payload["phase"].get<std::string>());
        }
    }
    // The chrome is fixed when the download starts, so the closing event also goes to "win-2" and
    // not to the new owner.
    EXPECT_EQ(targets, (std::vector<std::string>{"win-2 started", "win-2 unscanned"}));
    // The finished file has moved from its staging path to the downloads directory, under its own
    // name.
    EXPECT_TRUE(std::filesystem::exists(dir / "Downloads" / "a.txt"));
}

TEST_F(TabCommands, OverscrollColorGoesToTheChromeAndTabsAndToTabsCreatedLater) {
    ASSERT_TRUE(create("o1"));
    // Without a colour set, creating a tab records no colour operation.
    auto ops = shell.web_views.operations();
    EXPECT_EQ(std::count_if(ops.begin(), ops.end(),
                            [](const auto& op) { return op.starts_with("color "); }),
              0);

    // Surrounding spaces are dropped and hex digits may be of either case: 0A, 0b and 0C give 10,
    // 11 and 12. A tab that does not exist is still passed to the shell.
    ASSERT_TRUE(set_overscroll_color(tabs, "main", " #0A0b0C ", {"o1", "gone"}));
    // A colour name is not understood; the call succeeds, changes nothing and records nothing.
    ASSERT_TRUE(set_overscroll_color(tabs, "main", "teal", {"o1"}));
    ASSERT_TRUE(set_overscroll_color(tabs, "main", "#102030", {"o1"}));
    // Not named in any of the calls above, the new tab takes the last valid colour, 16,32,48.
    ASSERT_TRUE(create("o2"));
    ops = shell.web_views.operations();
    std::vector<std::string> colors;
    std::copy_if(ops.begin(), ops.end(), std::back_inserter(colors),
                 [](const auto& op) { return op.starts_with("color "); });
    EXPECT_EQ(colors, (std::vector<std::string>{"color main 10,11,12", "color tab-o1 10,11,12",
                                                "color tab-gone 10,11,12", "color main 16,32,48",
                                                "color tab-o1 16,32,48", "color tab-o2 16,32,48"}));
}

TEST(PageScriptText, PlaceholdersBecomeLiteralsAndFunctionsAreCalledSafely) {
    // The value replaces the placeholder together with its quotes and brings its own, with the
    // inner quote escaped. Both places are filled in.
    EXPECT_EQ(
        with_string_value(R"(a = "__VESSARO_SERVICE_DOMAIN__"; b = "__VESSARO_SERVICE_DOMAIN__";)",
                          kServiceDomainPlaceholder, "x\"y"),
        R"(a = "x\"y"; b = "x\"y";)");
    // The domain becomes a quoted string, the loopback flag a bare true.
    EXPECT_EQ(
        trusted_host_function("d = \"__VESSARO_SERVICE_DOMAIN__\"; l = __VESSARO_TRUST_LOOPBACK__;",
                              "example.org", true),
        "d = \"example.org\"; l = true;");
    // The line break before the closing parenthesis ends the trailing comment, which would
    // otherwise swallow the call. Arguments are inserted as they are, so they must already be
    // literals.
    EXPECT_EQ(call_expression("(a) => a // ends in a comment", {"1", "\"2\""}),
              "((a) => a // ends in a comment\n)(1, \"2\")");
}

}  // namespace
}  // namespace vessaro::tabs
