/*
 * Pins down the grammar of window labels: which strings count as browser windows, chrome or tool
 * panels, and how a panel's label is built from its owner's and split again. The tables put near
 * misses beside valid labels, because the predicates work on nothing but the text.
 */
#include "base/labels.h"

#include <gtest/gtest.h>

namespace vessaro::labels {
namespace {

TEST(Labels, BrowserWindowsAreMainAndNumberedWindows) {
    struct Case {
        const char* label;
        bool browser;
        bool chrome;
    };
    // Panels count as chrome without being browser windows. Matching is case-sensitive and covers
    // the whole label, so `mainx` fails, and `win-` needs a number after it.
    const Case cases[] = {
        {"main", true, true},        {"win-1", true, true},
        {"win-10", true, true},      {"win-", false, false},
        {"win-x", false, false},     {"omni-main", false, true},
        {"menu-win-2", false, true}, {"tool-find-main", false, true},
        {"tab-t1", false, false},    {"mainx", false, false},
        {"", false, false},          {"Main", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_browser_window_label(c.label), c.browser) << c.label;
        EXPECT_EQ(is_chrome_label(c.label), c.chrome) << c.label;
    }
}

TEST(Labels, ToolPanelLabelsAreLongerThanFourCharacters) {
    // The bare prefix passes here although it does not split into tool and owner below.
    EXPECT_TRUE(is_tool_panel_label("tool-"));
    EXPECT_TRUE(is_tool_panel_label("tool-find-main"));
    EXPECT_FALSE(is_tool_panel_label("tool"));
    EXPECT_FALSE(is_tool_panel_label("tab-tool-"));
}

TEST(WindowLabels, NamePanelsAfterTheirOwner) {
    EXPECT_EQ(omnibox_panel_label("main"), "omni-main");
    EXPECT_EQ(menu_panel_label("win-2"), "menu-win-2");
    EXPECT_EQ(tool_panel_label("find", "win-12"), "tool-find-win-12");
}

TEST(WindowLabels, SplitAToolPanelLabelAtTheFirstDashAfterTool) {
    struct Case {
        const char* label;
        const char* tool;  // Null when the label does not split.
        const char* owner;
    };
    // Only the first dash after the prefix separates, so `tool-share-win-3` gives `share` and
    // `win-3`. Either part may be empty, but the dash must be there.
    const Case cases[] = {
        {"tool-find-main", "find", "main"}, {"tool-share-win-3", "share", "win-3"},
        {"tool--main", "", "main"},         {"tool-x-", "x", ""},
        {"tool-x", nullptr, nullptr},       {"tool-", nullptr, nullptr},
        {"omni-main", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto name = split_tool_panel_label(c.label);
        if (!c.tool) {
            EXPECT_FALSE(name) << c.label;
            continue;
        }
        // Stops the test before an empty result is dereferenced.
        ASSERT_TRUE(name) << c.label;
        EXPECT_EQ(name->tool, c.tool);
        EXPECT_EQ(name->owner, c.owner);
    }
}

}  // namespace
}  // namespace vessaro::labels
