/*
 * Checks how panel labels are built from their owner's label, and how a tool panel's label is
 * taken apart again.
 */
#include "windows/window_labels.h"

#include <gtest/gtest.h>

namespace vessaro::windows {
namespace {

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
    // Only the first dash after the prefix splits, so tool-share-win-3 gives share and win-3. An
    // empty tool or owner still counts as a split, while a label with no second dash, or with
    // another prefix, gives nothing.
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
        ASSERT_TRUE(name) << c.label;
        EXPECT_EQ(name->tool, c.tool);
        EXPECT_EQ(name->owner, c.owner);
    }
}

}  // namespace
}  // namespace vessaro::windows
