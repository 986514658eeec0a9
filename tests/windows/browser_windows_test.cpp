#include "windows/browser_windows.h"

#include <gtest/gtest.h>

#include "support/fake_shell.h"

namespace vessaro::windows {
namespace {

using test::FakeShell;

std::vector<std::string> labels_of(const std::vector<WindowInfo>& windows) {
    std::vector<std::string> labels;
    for (const auto& window : windows) {
        labels.push_back(window.label);
    }
    return labels;
}

TEST(OpenWindow, NumbersLabelsFromTheSequenceAndNeverReusesThem) {
    FakeShell shell;
    const uint64_t first = WIN_SEQ.load();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(open_window(shell, "https://a.test/", std::nullopt));
    }
    shell.close_window("win-" + std::to_string(first + 1));
    ASSERT_TRUE(open_incognito_window(shell));
    EXPECT_EQ(shell.windows, (std::vector<std::string>{"main", "win-" + std::to_string(first),
                                                       "win-" + std::to_string(first + 2),
                                                       "win-" + std::to_string(first + 3)}));
}

TEST(OpenWindow, BuildsABrowserWindowSeededWithThePageAndItsTitle) {
    FakeShell shell;
    const std::string label = "win-" + std::to_string(WIN_SEQ.load());
    ASSERT_TRUE(open_window(shell, "https://a.test/x", "Page A"));
    const shell::WindowSpec spec = shell.created_windows().at(label);
    EXPECT_EQ(spec.title, "Vessaro");
    EXPECT_EQ(spec.page, "index.html");
    EXPECT_EQ(spec.inner_size.width, 1280);
    EXPECT_EQ(spec.inner_size.height, 820);
    EXPECT_EQ(spec.min_inner_size.width, 680);
    EXPECT_EQ(spec.min_inner_size.height, 480);
    EXPECT_TRUE(spec.resizable);
    EXPECT_TRUE(spec.decorated);
    EXPECT_FALSE(spec.attach_to);
    EXPECT_EQ(spec.init_script,
              R"(window.__VESSARO_TEAROFF__ = {"url":"https://a.test/x","title":"Page A"};)");
}

TEST(OpenWindow, APrivateWindowIsTitledAndSeededAsPrivate) {
    FakeShell shell;
    const std::string label = "win-" + std::to_string(WIN_SEQ.load());
    ASSERT_TRUE(open_incognito_window(shell));
    const shell::WindowSpec spec = shell.created_windows().at(label);
    EXPECT_EQ(spec.title, "Vessaro Private");
    EXPECT_EQ(spec.init_script, R"(window.__VESSARO_TEAROFF__ = {"url":"","incognito":true};)");
}

TEST(OpenWindow, ReturnsTheBuildFailureAndLeavesNoWindow) {
    FakeShell shell;
    shell.refuse_windows = "no display";
    auto opened = open_window(shell, "https://a.test/", std::nullopt);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), "no display");
    EXPECT_EQ(shell.windows, std::vector<std::string>{"main"});
}

TEST(ReopenBrowserWindow, ShowsAndFocusesAnExistingMainWithoutBuildingAnother) {
    FakeShell shell;
    reopen_browser_window(shell);
    EXPECT_EQ(shell.window_operations(), (std::vector<std::string>{"show main", "focus main"}));
    EXPECT_EQ(shell.windows, std::vector<std::string>{"main"});
}

TEST(ReopenBrowserWindow, BuildsANewMainWhenThereIsNone) {
    FakeShell shell;
    shell.windows = {"win-4"};
    reopen_browser_window(shell);
    ASSERT_EQ(shell.created_windows().count("main"), 1u);
    const shell::WindowSpec spec = shell.created_windows().at("main");
    EXPECT_EQ(spec.title, "Vessaro");
    EXPECT_EQ(spec.init_script, "");
    EXPECT_EQ(spec.inner_size.width, 1280);
    EXPECT_EQ(spec.min_inner_size.height, 480);

    shell.windows = {};
    shell.refuse_windows = "no display";
    reopen_browser_window(shell);  // Ignored.
    EXPECT_TRUE(shell.windows.empty());
}

TEST(ListOtherWindows, SortsLabelsAsBytesAndLeavesOutTheCallerAndPanels) {
    FakeShell shell;
    shell.windows = {"win-2",           "omni-main",   "main", "win-10",
                     "tool-find-win-2", "menu-win-10", "win-1"};
    shell.titles = {
        {"win-2", "Two"}, {"win-10", "Ten"}, {"win-1", "One"}, {"omni-main", "Vessaro"}};
    EXPECT_EQ(labels_of(other_windows(shell, "main")),
              (std::vector<std::string>{"win-1", "win-10", "win-2"}));
    EXPECT_EQ(labels_of(other_windows(shell, "win-10")),
              (std::vector<std::string>{"main", "win-1", "win-2"}));
}

TEST(ListOtherWindows, ListsBlankOrUnreadableTitlesUnderTheLabel) {
    FakeShell shell;
    shell.windows = {"main", "win-1", "win-2", "win-3", "win-4", "win-5"};
    shell.titles = {{"win-1", "   "}, {"win-2", ""}, {"win-3", " Docs\t"}, {"win-4", "\t\n"}};
    auto listed = list_other_windows(shell, "main");
    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed, Json::parse(R"([{"label":"win-1","title":"win-1"},
                                       {"label":"win-2","title":"win-2"},
                                       {"label":"win-3","title":" Docs\t"},
                                       {"label":"win-4","title":"win-4"},
                                       {"label":"win-5","title":"win-5"}])"));
    EXPECT_EQ(listed->at(0).begin().key(), "label");
}

}  // namespace
}  // namespace vessaro::windows
