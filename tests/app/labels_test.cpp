/*
 * Checks which window labels count as browser windows, as chrome and as tool panels, the three
 * tests being independent functions of the label text. The groups overlap: tool-find-main is both
 * chrome and a tool panel.
 */
#include "app/labels.h"

#include <gtest/gtest.h>

namespace vessaro::app {
namespace {

TEST(Labels, BrowserWindowsAreMainAndNumberedWindows) {
    struct Case {
        const char* label;
        bool browser;
        bool chrome;
    };
    // The number after win- is required and must be digits: win-10 is a browser window, while win-
    // and win-x are only chrome. Case matters too, so Main is neither.
    const Case cases[] = {
        {"main", true, true},        {"win-1", true, true},
        {"win-10", true, true},      {"win-", false, true},
        {"win-x", false, true},      {"omni-main", false, true},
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
    EXPECT_TRUE(is_tool_panel_label("tool-"));
    EXPECT_TRUE(is_tool_panel_label("tool-find-main"));
    EXPECT_FALSE(is_tool_panel_label("tool"));
    EXPECT_FALSE(is_tool_panel_label("tab-tool-"));
}

}  // namespace
}  // namespace vessaro::app
