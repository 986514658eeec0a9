/*
 * Pins down how browser windows are opened, reopened and listed, by running the window code
 * against a FakeShell that keeps the window labels and records each operation as text. Each test
 * sets up its own shell with the labels, titles or refusal it needs, makes the calls and reads
 * back what was recorded. Opening a numbered window goes through a WindowManager, while reopening
 * main and listing other windows take the platform alone.
 */
#include "windows/browser_windows.h"

#include <gtest/gtest.h>

#include "support/fake_shell.h"

namespace vessaro::windows {
namespace {

using test::FakeShell;

// Keeps the order of the list, so comparing the result checks the sorting as well as the
// membership.
std::vector<std::string> labels_of(const std::vector<WindowInfo>& windows) {
    std::vector<std::string> labels;
    for (const auto& window : windows) {
        labels.push_back(window.label);
    }
    return labels;
}

TEST(OpenWindow, NumbersLabelsFromTheSequenceAndNeverReusesThem) {
    FakeShell shell;
    WindowManager manager{shell.platform};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(open_window(manager, "https://a.test/", std::nullopt));
    }
    // Frees a label in the middle of the sequence. A search for the lowest free number would hand
    // out win-2 again; the running sequence goes on to win-4.
    shell.windows.close_window("win-2");
    ASSERT_TRUE(open_incognito_window(manager));
    // A fresh FakeShell already has a window labelled main, so it heads the list without being
    // opened here. The private window took its number from the same sequence as the ordinary ones.
    EXPECT_EQ(shell.windows.labels, (std::vector<std::string>{"main", "win-1", "win-3", "win-4"}));
}

TEST(OpenWindow, BuildsABrowserWindowSeededWithThePageAndItsTitle) {
    FakeShell shell;
    WindowManager manager{shell.platform};
    ASSERT_TRUE(open_window(manager, "https://a.test/x", "Page A"));
    // created() is keyed by label, and at() throws when the label is absent, so a wrongly numbered
    // window fails here.
    const shell::WindowSpec spec = shell.windows.created().at("win-1");
    EXPECT_EQ(spec.title, "Vessaro");
    EXPECT_EQ(spec.page, "index.html");
    EXPECT_EQ(spec.inner_size.width, 1280);
    EXPECT_EQ(spec.inner_size.height, 820);
    EXPECT_EQ(spec.min_inner_size.width, 680);
    EXPECT_EQ(spec.min_inner_size.height, 480);
    EXPECT_TRUE(spec.resizable);
    EXPECT_TRUE(spec.decorated);
    EXPECT_FALSE(spec.attach_to);
    // Compared as exact text, so the order of the keys counts too.
    EXPECT_EQ(spec.init_script,
              R"(window.__VESSARO_TEAROFF__ = {"url":"https://a.test/x","title":"Page A"};)");
}

TEST(OpenWindow, APrivateWindowIsTitledAndSeededAsPrivate) {
    FakeShell shell;
    WindowManager manager{shell.platform};
    ASSERT_TRUE(open_incognito_window(manager));
    const shell::WindowSpec spec = shell.windows.created().at("win-1");
    EXPECT_EQ(spec.title, "Vessaro Private");
    // A private window carries the incognito flag and has no title key; the key is left out, not
    // written as null.
    EXPECT_EQ(spec.init_script, R"(window.__VESSARO_TEAROFF__ = {"url":"","incognito":true};)");
}

TEST(OpenWindow, ReturnsTheBuildFailureWithoutTryingAgainOrTouchingOtherWindows) {
    FakeShell shell;
    WindowManager manager{shell.platform};
    // Until it is reset, this makes each creation fail with the given text, and the fake logs the
    // attempt as refused.
    shell.windows.refuse_windows = "no display";
    auto opened = open_window(manager, "https://a.test/", std::nullopt);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), "no display");
    EXPECT_EQ(shell.windows.operations(), std::vector<std::string>{"refused create win-1"});
    // The failed label is not given out again.
    shell.windows.refuse_windows.reset();
    ASSERT_TRUE(open_window(manager, "https://a.test/", std::nullopt));
    // The refused attempt used up win-1, so the next window is win-2.
    EXPECT_EQ(shell.windows.labels, (std::vector<std::string>{"main", "win-2"}));
}

TEST(ReopenBrowserWindow, ShowsAndFocusesAnExistingMainWithoutBuildingAnother) {
    FakeShell shell;
    reopen_browser_window(shell.platform);
    EXPECT_EQ(shell.windows.operations(), (std::vector<std::string>{"show main", "focus main"}));
    EXPECT_EQ(shell.windows.labels, std::vector<std::string>{"main"});
}

TEST(ReopenBrowserWindow, BuildsANewMainWhenThereIsNone) {
    FakeShell shell;
    // An open win-4 does not stand in for main: the test is for that label, not for whether some
    // window is open.
    shell.windows.labels = {"win-4"};
    reopen_browser_window(shell.platform);
    ASSERT_EQ(shell.windows.created().count("main"), 1u);
    const shell::WindowSpec spec = shell.windows.created().at("main");
    EXPECT_EQ(spec.title, "Vessaro");
    EXPECT_EQ(spec.init_script, "");
    EXPECT_EQ(spec.inner_size.width, 1280);
    EXPECT_EQ(spec.min_inner_size.height, 480);

    // Takes away the main built above, so the second call has to build again, this time against a
    // refusal.
    shell.windows.labels = {};
    shell.windows.refuse_windows = "no display";
    // The log still holds the first call's entries; this count marks where the second call's
    // begin.
    const auto before = shell.windows.operations().size();
    reopen_browser_window(shell.platform);  // Ignored: one try, nothing shown or focused.
    const auto ops = shell.windows.operations();
    EXPECT_EQ(
        std::vector<std::string>(ops.begin() + static_cast<std::ptrdiff_t>(before), ops.end()),
        std::vector<std::string>{"refused create main"});
}

TEST(ListOtherWindows, SortsLabelsAsBytesAndLeavesOutTheCallerAndPanels) {
    FakeShell shell;
    shell.windows.labels = {"win-2",           "omni-main",   "main", "win-10",
                            "tool-find-win-2", "menu-win-10", "win-1"};
    shell.windows.titles = {
        {"win-2", "Two"}, {"win-10", "Ten"}, {"win-1", "One"}, {"omni-main", "Vessaro"}};
    // Byte order puts win-10 before win-2, because "1" sorts below "2" at the fifth character. A
    // numeric sort would swap them.
    EXPECT_EQ(labels_of(other_windows(shell.platform, "main")),
              (std::vector<std::string>{"win-1", "win-10", "win-2"}));
    EXPECT_EQ(labels_of(other_windows(shell.platform, "win-10")),
              (std::vector<std::string>{"main", "win-1", "win-2"}));
}

TEST(ListOtherWindows, ListsBlankOrUnreadableTitlesUnderTheLabel) {
    FakeShell shell;
    shell.windows.labels = {"main", "win-1", "win-2", "win-3", "win-4", "win-5"};
    // win-5 has no entry, which stands for a title that cannot be read.
    shell.windows.titles = {
        {"win-1", "   "}, {"win-2", ""}, {"win-3", " Docs\t"}, {"win-4", "\t\n"}};
    auto listed = list_other_windows(shell.platform, "main");
    ASSERT_TRUE(listed);
    // White space only matters for deciding whether a title is blank: win-3 keeps its leading
    // space and trailing tab.
    EXPECT_EQ(*listed, Json::parse(R"([{"label":"win-1","title":"win-1"},
                                       {"label":"win-2","title":"win-2"},
                                       {"label":"win-3","title":" Docs\t"},
                                       {"label":"win-4","title":"win-4"},
                                       {"label":"win-5","title":"win-5"}])"));
    EXPECT_EQ(listed->at(0).begin().key(), "label");
}

}  // namespace
}  // namespace vessaro::windows
