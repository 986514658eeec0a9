/*
 * Checks the omnibox, menu and tool panels that float over a browser window: where they are
 * placed, the script each starts with, and the commands and events that drive them. A first show
 * creates the panel and later shows reuse it, so several tests note the length of the operation
 * log and compare only what follows. Hiding differs by kind: omnibox and menu panels are moved
 * away and kept, while tool panels are closed and their owner is told. The focus tests at the end
 * cover tool panels that close by themselves.
 */
#include "windows/panels.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/fake_shell.h"

namespace vessaro::windows {
namespace {

using test::FakeShell;

// Screen positions are int32_t, and results beyond its range are expected to stop at these two
// limits.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(PanelPlacement, RoundsHalvesAwayFromZeroAndSaturates) {
    // A row holds the scale, the content's origin in physical pixels, a logical offset within it,
    // and the physical position expected.
    struct Case {
        double scale;
        shell::Point inner;
        double x;
        double y;
        int32_t px;
        int32_t py;
    };
    // Converting NaN or an out-of-range double to an integer is undefined in C++, so both have to
    // be dealt with before the conversion. 2147483646.6 rounds to exactly kMax and -2147483648.4
    // to exactly kMin; 1e12 and infinity lie beyond and are clamped; a NaN offset from origin 0
    // gives 0.
    const double inf = std::numeric_limits<double>::infinity();
    // Each coordinate is the origin plus the offset times the scale, rounded: 100 + 10.25 × 2 =
    // 120.5 gives 121, and 50 + 3 × 2 = 56. In the fourth row -10 - 3 × 1.5 = -14.5 gives -15,
    // where rounding halves upwards would give -14.
    const Case cases[] = {
        {2, {100, 50}, 10.25, 3, 121, 56},  // 120.5 → 121
        {1, {0, 0}, 0.5, -0.5, 1, -1},      // halves leave zero either way
        {1, {0, 0}, 2.4999, -2.5001, 2, -3},
        {1.5, {-10, -20}, -3, 4, -15, -14},  // -14.5 → -15
        {1, {0, 0}, 2147483646.6, -2147483648.4, kMax, kMin},
        {1, {0, 0}, 1e12, -1e12, kMax, kMin},
        {2, {0, 0}, inf, -inf, kMax, kMin},
        {1, {0, 0}, std::numeric_limits<double>::quiet_NaN(), 0, 0, 0},
    };
    for (const Case& c : cases) {
        const ScreenPosition position = panel_screen_position(c.scale, c.inner, c.x, c.y);
        EXPECT_EQ(position.x, c.px) << c.x;
        EXPECT_EQ(position.y, c.py) << c.y;
    }
}

TEST(PanelScripts, DefineTheOverlayGlobals) {
    EXPECT_EQ(omnibox_panel_script("main"),
              R"(window.__VESSARO_OMNIBOX_OVERLAY__ = { owner: "main" };)");
    EXPECT_EQ(menu_panel_script("win-2"),
              R"(window.__VESSARO_MENU_OVERLAY__ = { owner: "win-2" };)");
    // The tool script holds JSON with its own keys in the order data, owner, tool, while the
    // caller's data keeps the order it was given: q stays before a.
    EXPECT_EQ(
        tool_panel_script("find", "win-1", Json{{"q", "x"}, {"a", 1}}),
        R"(window.__VESSARO_TOOL_OVERLAY__ = {"data":{"q":"x","a":1},"owner":"win-1","tool":"find"};)");
    // Null data is still written out, so the data key is there whether or not the caller had any.
    EXPECT_EQ(tool_panel_script("share", "main", nullptr),
              R"(window.__VESSARO_TOOL_OVERLAY__ = {"data":null,"owner":"main","tool":"share"};)");
}

class Panels : public ::testing::Test {
protected:
    // Runs before each test on a new fixture object, so no operations or events carry over. With
    // these values a logical offset (x, y) lands at the physical position (100 + 2x, 50 + 2y).
    void SetUp() override {
        m_shell.windows.scale_factors["main"] = 2;
        m_shell.windows.inner_positions["main"] = {100, 50};
    }
    FakeShell m_shell;
};

TEST_F(Panels, AFirstShowBuildsATransparentAttachedPanelWhereTheOwnerSays) {
    ASSERT_TRUE(show_omnibox_overlay(m_shell.platform, "main", 10.25, 3, 400, 240));
    const shell::WindowSpec spec = m_shell.windows.created().at("omni-main");
    EXPECT_EQ(spec.page, "index.html");
    EXPECT_EQ(spec.init_script, omnibox_panel_script("main"));
    EXPECT_EQ(spec.inner_size.width, 400);  // Logical, not scaled.
    EXPECT_EQ(spec.inner_size.height, 240);
    EXPECT_FALSE(spec.decorated);
    EXPECT_TRUE(spec.transparent);
    EXPECT_FALSE(spec.shadow);
    // Showing the panel leaves the focus where it was.
    EXPECT_FALSE(spec.focus_on_create);
    EXPECT_FALSE(spec.resizable);
    EXPECT_TRUE(spec.skip_taskbar);
    EXPECT_TRUE(spec.visible);
    // Omnibox and menu panels are built unmanaged, unlike tool panels.
    EXPECT_FALSE(spec.managed);
    EXPECT_EQ(spec.attach_to, "main");
    // Stops the test when there is no position, since the next lines dereference the optional.
    ASSERT_TRUE(spec.position);
    // 100 + 10.25 × 2 = 120.5, rounded to 121.
    EXPECT_EQ(spec.position->x, 121);
    EXPECT_EQ(spec.position->y, 56);
    // The position is given in the spec and set once more after creation. There is no size entry,
    // because the spec already carries the size.
    EXPECT_EQ(m_shell.windows.operations(),
              (std::vector<std::string>{"create omni-main", "position omni-main 121,56 physical"}));
}

TEST_F(Panels, ALaterShowOnlyResizesThenMovesThePanel) {
    ASSERT_TRUE(show_omnibox_overlay(m_shell.platform, "main", 0, 0, 400, 240));
    ASSERT_TRUE(hide_omnibox_overlay(m_shell.platform, "main"));
    // Taken after the hide, so that the parking move is not counted as part of the second show.
    const size_t before = m_shell.windows.operations().size();
    ASSERT_TRUE(show_omnibox_overlay(m_shell.platform, "main", 20, 40.5, 380, 120));
    const auto operations = m_shell.windows.operations();
    // The size goes first and stays logical; the position is physical: 100 + 20 × 2 = 140 and 50 +
    // 40.5 × 2 = 131. No show entry appears, because the move alone brings the parked panel back.
    EXPECT_EQ(
        std::vector<std::string>(operations.begin() + static_cast<long>(before), operations.end()),
        (std::vector<std::string>{"size omni-main 380,120 logical",
                                  "position omni-main 140,131 physical"}));
    EXPECT_EQ(m_shell.windows.created().size(), 1u);
}

TEST_F(Panels, HidingParksOmniboxAndMenuPanelsAndLeavesMissingOnesAlone) {
    ASSERT_TRUE(show_menu_overlay(m_shell.platform, "main", 0, 0, 200, 100));
    ASSERT_TRUE(hide_menu_overlay(m_shell.platform, "main"));
    // No omnibox panel was built, so this and the resize below succeed and log nothing; the last
    // entry is still the menu panel's.
    ASSERT_TRUE(hide_omnibox_overlay(m_shell.platform, "main"));
    ASSERT_TRUE(resize_omnibox_overlay(m_shell.platform, "main", 10, 10));
    const auto operations = m_shell.windows.operations();
    // The owner's origin and scale play no part in the parking place: it is the same fixed logical
    // point for the owner at (100, 50).
    EXPECT_EQ(operations.back(), "position menu-main -20000,-20000 logical");
    EXPECT_EQ(m_shell.windows.created().at("menu-main").init_script, menu_panel_script("main"));
    EXPECT_FALSE(m_shell.windows.created().at("menu-main").managed);
}

TEST_F(Panels, ResizingTheOmniboxPanelKeepsItsPosition) {
    ASSERT_TRUE(show_omnibox_overlay(m_shell.platform, "main", 0, 0, 400, 240));
    ASSERT_TRUE(resize_omnibox_overlay(m_shell.platform, "main", 400, 90));
    // A move after the resize would have become the last entry.
    EXPECT_EQ(m_shell.windows.operations().back(), "size omni-main 400,90 logical");
}

TEST_F(Panels, AMissingOwnerMakesEveryCommandSucceedWithoutEffect) {
    // The fake has no window win-9. An owner that is gone counts as success, whereas an owner that
    // exists but whose position cannot be read is an error, as the next test shows.
    ASSERT_TRUE(show_omnibox_overlay(m_shell.platform, "win-9", 0, 0, 10, 10));
    ASSERT_TRUE(show_menu_overlay(m_shell.platform, "win-9", 0, 0, 10, 10));
    ASSERT_TRUE(show_tool_overlay(m_shell.platform, "find", "win-9", 0, 0, 10, 10, true, nullptr));
    ASSERT_TRUE(resize_tool_overlay(m_shell.platform, "find", "win-9", 0, 0, 10, 10));
    EXPECT_TRUE(m_shell.windows.operations().empty());
}

TEST_F(Panels, AnUnreadableOwnerPositionOrAFailedBuildIsTheError) {
    // The window main is still there; only its position can no longer be read.
    m_shell.windows.inner_positions.clear();
    auto shown = show_omnibox_overlay(m_shell.platform, "main", 0, 0, 10, 10);
    ASSERT_FALSE(shown);
    EXPECT_EQ(shown.error(), "cannot read where the content of window main is on screen");

    // With the position readable again, the call gets as far as creating the panel, and it is the
    // creation that fails.
    m_shell.windows.inner_positions["main"] = {0, 0};
    m_shell.windows.refuse_windows = "no display";
    shown = show_tool_overlay(m_shell.platform, "find", "main", 0, 0, 10, 10, false, nullptr);
    ASSERT_FALSE(shown);
    EXPECT_EQ(shown.error(), "no display");
    // One try, and nothing sized, placed or shown for the panel that was not built.
    EXPECT_EQ(m_shell.windows.operations(),
              std::vector<std::string>{"refused create tool-find-main"});
}

TEST_F(Panels, AToolPanelCarriesItsDataAndTakesTheFocusOnlyWhenFocusable) {
    // The bool before the data says whether the panel is focusable: false for share here, true for
    // find below.
    ASSERT_TRUE(show_tool_overlay(m_shell.platform, "share", "main", 1, 1, 300, 200, false,
                                  Json{{"url", "u"}}));
    ASSERT_TRUE(show_tool_overlay(m_shell.platform, "find", "main", 1, 1, 300, 200, true, nullptr));
    const auto created = m_shell.windows.created();
    EXPECT_FALSE(created.at("tool-share-main").focus_on_create);
    EXPECT_TRUE(created.at("tool-find-main").focus_on_create);
    EXPECT_TRUE(created.at("tool-find-main").managed);
    EXPECT_FALSE(created.at("tool-find-main").resizable);
    EXPECT_TRUE(created.at("tool-find-main").transparent);
    EXPECT_EQ(
        created.at("tool-share-main").init_script,
        R"(window.__VESSARO_TOOL_OVERLAY__ = {"data":{"url":"u"},"owner":"main","tool":"share"};)");

    // Shown again: moved, and focused after the move when focusable; its data stays as built.
    const size_t before = m_shell.windows.operations().size();
    ASSERT_TRUE(show_tool_overlay(m_shell.platform, "find", "main", 2, 2, 310, 210, true,
                                  Json{{"new", true}}));
    ASSERT_TRUE(
        show_tool_overlay(m_shell.platform, "share", "main", 2, 2, 310, 210, false, nullptr));
    const auto operations = m_shell.windows.operations();
    // Both panels land at 100 + 2 × 2 = 104 and 50 + 2 × 2 = 54. The focus entry comes after the
    // position for find and is absent for share.
    EXPECT_EQ(
        std::vector<std::string>(operations.begin() + static_cast<long>(before), operations.end()),
        (std::vector<std::string>{"size tool-find-main 310,210 logical",
                                  "position tool-find-main 104,54 physical", "focus tool-find-main",
                                  "size tool-share-main 310,210 logical",
                                  "position tool-share-main 104,54 physical"}));
    // The data passed to the second show did not reach the script, since the script is fixed when
    // the panel is built.
    EXPECT_EQ(m_shell.windows.created().at("tool-find-main").init_script,
              R"(window.__VESSARO_TOOL_OVERLAY__ = {"data":null,"owner":"main","tool":"find"};)");
}

TEST_F(Panels, ToolNamesWithADashOrEmptyAreRefused) {
    // A panel's label joins tool, name and owner with dashes and is split at the first dash after
    // the prefix. A tool named find-bar on main would give tool-find-bar-main, which reads back as
    // tool find with owner bar-main.
    for (const char* tool : {"", "find-bar", "-"}) {
        auto shown =
            show_tool_overlay(m_shell.platform, tool, "main", 0, 0, 10, 10, false, nullptr);
        ASSERT_FALSE(shown) << tool;
        EXPECT_EQ(shown.error(), "show_tool_overlay: tool name \"" + std::string(tool) +
                                     "\" must be non-empty and contain no \"-\"");
    }
    // The name is checked before anything is asked of the shell.
    EXPECT_TRUE(m_shell.windows.operations().empty());
}

TEST_F(Panels, ResizingAToolPanelMovesItButNeverCreatesOne) {
    ASSERT_TRUE(resize_tool_overlay(m_shell.platform, "find", "main", 5, 5, 50, 60));
    EXPECT_TRUE(m_shell.windows.operations().empty());
    ASSERT_TRUE(show_tool_overlay(m_shell.platform, "find", "main", 0, 0, 10, 10, false, nullptr));
    ASSERT_TRUE(resize_tool_overlay(m_shell.platform, "find", "main", 5, 5, 50, 60));
    const auto operations = m_shell.windows.operations();
    // The last two entries belong to the second resize: 100 + 5 × 2 = 110 and 50 + 5 × 2 = 60.
    // Unlike the omnibox resize, this one takes an offset and moves the panel as well.
    EXPECT_EQ(std::vector<std::string>(operations.end() - 2, operations.end()),
              (std::vector<std::string>{"size tool-find-main 50,60 logical",
                                        "position tool-find-main 110,60 physical"}));
}

TEST_F(Panels, HidingAToolPanelClosesItAndTellsTheOwnerEvenWhenItWasNeverShown) {
    ASSERT_TRUE(hide_tool_overlay(m_shell.platform, "find", "main"));
    ASSERT_TRUE(show_tool_overlay(m_shell.platform, "find", "main", 0, 0, 10, 10, false, nullptr));
    ASSERT_TRUE(hide_tool_overlay(m_shell.platform, "find", "main"));
    EXPECT_EQ(m_shell.windows.operations().back(), "close tool-find-main");
    const auto emitted = m_shell.events.emitted();
    // One event for each hide, including the first, when there was no panel to close. The show in
    // between emits nothing.
    ASSERT_EQ(emitted.size(), 2u);
    for (const auto& event : emitted) {
        EXPECT_EQ(event.target, "main");
        EXPECT_EQ(event.event, "tool://closed");
        EXPECT_EQ(event.payload, Json({{"tool", "find"}}));
    }
}

TEST_F(Panels, RendersGoToTheOwnersPanelPicksToEveryListenerAndToolEventsToTheOwner) {
    ASSERT_TRUE(omnibox_render(m_shell.platform, "main", Json{{"rows", {1, 2}}}));
    ASSERT_TRUE(omnibox_pick(m_shell.platform, "main", 3));
    // Neither win-1 nor win-2 is a window in this fake: events are sent by label without first
    // checking that the owner exists.
    ASSERT_TRUE(menu_render(m_shell.platform, "win-1", "anything"));
    ASSERT_TRUE(menu_pick(m_shell.platform, "win-1", 0));
    ASSERT_TRUE(tool_emit(m_shell.platform, "win-2", "tool://find-query", Json{{"q", "x"}}));
    const auto emitted = m_shell.events.emitted();
    ASSERT_EQ(emitted.size(), 5u);
    EXPECT_EQ(emitted[0].target, "omni-main");
    EXPECT_EQ(emitted[0].event, "omnibox://render");
    EXPECT_EQ(emitted[0].payload, Json({{"rows", {1, 2}}}));
    // The fake's target for an event sent to every listener. The payload holds the index alone,
    // without the owner passed to the pick.
    EXPECT_EQ(emitted[1].target, "*");
    EXPECT_EQ(emitted[1].event, "omnibox://pick");
    EXPECT_EQ(emitted[1].payload, Json({{"index", 3}}));
    EXPECT_EQ(emitted[2].target, "menu-win-1");
    EXPECT_EQ(emitted[2].event, "menu://render");
    // The payload is passed on as it stands and need not be an object.
    EXPECT_EQ(emitted[2].payload, "anything");
    EXPECT_EQ(emitted[3].target, "*");
    EXPECT_EQ(emitted[3].payload, Json({{"index", 0}}));
    EXPECT_EQ(emitted[4].target, "win-2");
    EXPECT_EQ(emitted[4].event, "tool://find-query");
}

TEST(ToolPanelFocus, APanelThatHadTheFocusClosesWhenItLosesItAndTellsItsOwner) {
    FakeShell shell;
    WindowManager manager{shell.platform};
    shell.windows.labels = {"win-3", "tool-find-win-3"};
    // Only a loss that follows a reported gain closes the panel. Without this call the loss below
    // would be ignored, which is what lets a panel shown without the focus stay open.
    tool_panel_focus_changed(manager, "tool-find-win-3", true);
    tool_panel_focus_changed(manager, "tool-find-win-3", false);
    EXPECT_EQ(shell.windows.operations(), std::vector<std::string>{"close tool-find-win-3"});
    const auto emitted = shell.events.emitted();
    ASSERT_EQ(emitted.size(), 1u);
    // The owner comes from the label itself, split at the first dash after the prefix, so the dash
    // inside win-3 survives.
    EXPECT_EQ(emitted[0].target, "win-3");
    EXPECT_EQ(emitted[0].event, "tool://closed");
    EXPECT_EQ(emitted[0].payload, Json({{"tool", "find"}}));

    // The next loss without a gain in between does nothing.
    tool_panel_focus_changed(manager, "tool-find-win-3", false);
    EXPECT_EQ(shell.events.emitted().size(), 1u);
}

TEST(ToolPanelFocus, APanelThatNeverHadTheFocusStaysAndOddLabelsTellNobody) {
    FakeShell shell;
    WindowManager manager{shell.platform};
    tool_panel_focus_changed(manager, "tool-share-main", false);
    EXPECT_TRUE(shell.windows.operations().empty());

    // "tool-" and a label without a second "-" close, but name no owner to tell.
    for (const char* label : {"tool-", "tool-x"}) {
        tool_panel_focus_changed(manager, label, true);
        tool_panel_focus_changed(manager, label, false);
    }
    // The missing owner suppresses the event, not the close.
    EXPECT_EQ(shell.windows.operations(),
              (std::vector<std::string>{"close tool-", "close tool-x"}));
    EXPECT_TRUE(shell.events.emitted().empty());

    // Labels that are not tool panels are not this rule's business.
    tool_panel_focus_changed(manager, "tool", true);
    tool_panel_focus_changed(manager, "tool", false);
    tool_panel_focus_changed(manager, "omni-main", true);
    tool_panel_focus_changed(manager, "omni-main", false);
    // Still the two closes from the loop: "tool" lacks the dash of the prefix, and omni-main has a
    // different prefix.
    EXPECT_EQ(shell.windows.operations().size(), 2u);
}

}  // namespace
}  // namespace vessaro::windows
