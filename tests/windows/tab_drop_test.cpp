/*
 * Tests where a dragged tab lands: on another window's tab strip, elsewhere on another window, or
 * on neither, which is a tear-off. decide_tab_drop works on a DropQuery of plain values and writes
 * its steps to a log, so its tests build queries by hand in physical pixels. resolve_tab_drop
 * collects such values from the shell and returns the answer as JSON. reattach_tab covers the step
 * after that, asking a window's chrome to take over the page.
 */
#include "windows/tab_drop.h"

#include <gtest/gtest.h>

#include "support/fake_shell.h"

namespace vessaro::windows {
namespace {

using test::FakeShell;

// The default scale of 1 makes logical and physical pixels equal; std::nullopt stands for a scale
// that cannot be read.
DropWindow window(const std::string& label, double x, double y, double w, double h,
                  std::optional<double> scale = 1.0) {
    return DropWindow{label, shell::Point{x, y}, shell::Size{w, h}, scale};
}

// Folds the optional target and its strip flag into one text, so a table row can state the whole
// expected result.
std::string target_text(const std::optional<TabDropTarget>& target) {
    return target ? target->target_label + (target->is_tab_strip ? " strip" : " window")
                  : "tearoff";
}

TEST(TabDrop, FindsTheWindowUnderThePointerWithInclusiveEdgesAndAScaledStripBand) {
    struct Case {
        const char* name;
        shell::Point cursor;  // Live, physical.
        const char* expected;
    };
    // win-1 has scale 2: content at (1000, 100), 800×600 physical, its strip band is 80 px.
    const std::vector<DropWindow> windows = {window("main", 0, 0, 2000, 2000),
                                             window("win-1", 1000, 100, 800, 600, 2.0)};
    // win-1 spans x 1000 to 1800 and y 100 to 700, edges included. Its strip band is 40 logical
    // pixels, so at scale 2 it runs from y 100 to 180: a pointer at 180 is still in the strip, and
    // one at 182 is only over the window.
    const Case cases[] = {
        {"top-left corner", {1000, 100}, "win-1 strip"},
        {"39 logical pixels down", {1400, 178}, "win-1 strip"},
        {"exactly on the band's edge", {1400, 180}, "win-1 strip"},
        {"41 logical pixels down", {1400, 182}, "win-1 window"},
        {"on the right edge", {1800, 400}, "win-1 window"},
        {"on the bottom edge", {1400, 700}, "win-1 window"},
        {"past the right edge", {1800.5, 400}, "tearoff"},
        {"past the bottom edge", {1400, 701}, "tearoff"},
        {"left of the left edge", {999, 400}, "tearoff"},
        {"above the top edge", {1400, 99}, "tearoff"},
    };
    for (const Case& c : cases) {
        DropQuery query{"main", 1.0, c.cursor, std::nullopt, windows};
        std::vector<std::string> log;
        EXPECT_EQ(target_text(decide_tab_drop(query, log)), c.expected) << c.name;
    }
}

TEST(TabDrop, TheFirstContainingWindowWinsUnlessALaterOneHasThePointerInItsStrip) {
    const std::vector<DropWindow> overlapping = {window("win-1", 0, 0, 500, 500),
                                                 window("win-2", 100, 100, 500, 500),
                                                 window("win-3", 0, 300, 500, 500)};
    struct Case {
        shell::Point cursor;
        const char* expected;
    };
    // The strip bands are y 0 to 40 for win-1, 100 to 140 for win-2 and 300 to 340 for win-3. At
    // (50, 320) win-1 also contains the pointer, but win-3's strip beats it. At (550, 550) only
    // win-2 contains it, as the other two end at x 500.
    const Case cases[] = {
        {{200, 200}, "win-1 window"},  // In win-1 and win-2, in neither strip.
        {{200, 120}, "win-2 strip"},   // In win-1 first, but in win-2's strip.
        {{50, 320}, "win-3 strip"},   {{50, 20}, "win-1 strip"}, {{550, 550}, "win-2 window"},
    };
    for (const Case& c : cases) {
        DropQuery query{"main", 1.0, c.cursor, std::nullopt, overlapping};
        std::vector<std::string> log;
        EXPECT_EQ(target_text(decide_tab_drop(query, log)), c.expected)
            << c.cursor.x << "," << c.cursor.y;
    }
}

TEST(TabDrop, PrefersTheLivePointerAndScalesTheChromesPointerByTheSourceScale) {
    const std::vector<DropWindow> windows = {window("win-1", 0, 0, 100, 100),
                                             window("win-2", 500, 0, 100, 100)};
    std::vector<std::string> log;
    // The chrome says (260, 30) logical on a scale-2 source: (520, 60) physical, in win-2.
    DropQuery from_chrome{"main", 2.0, std::nullopt, CursorScreen{260, 30}, windows};
    EXPECT_EQ(target_text(decide_tab_drop(from_chrome, log)), "win-2 window");
    // The first line names the pointer used and where it came from, then both candidates; the
    // chrome's pointer is logged after scaling.
    EXPECT_EQ(
        log.front(),
        "[tab-drop] source=main scale=2.0 cursor=(520.0, 60.0) via=js js=(520.0, 60.0) live=None");

    log.clear();
    // The two pointers lie over different windows, so the answer shows which one was used. The
    // live one is already physical: doubling it would give y 40.5, just below win-1's strip, and
    // the result would not be a strip.
    DropQuery both{"main", 2.0, shell::Point{50, 20.25}, CursorScreen{260, 30}, windows};
    EXPECT_EQ(target_text(decide_tab_drop(both, log)), "win-1 strip");
    // 20.25 is logged as 20.2, one decimal with the exact tie going to the even digit. win-2 has
    // no line, because a strip hit ends the search.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "[tab-drop] source=main scale=2.0 cursor=(50.0, 20.2) via=live js=(520.0, "
                       "60.0) live=(50.0, 20.2)",
                       "[tab-drop] window win-1 rect=(0, 0, 100, 100) contained=true inStrip=true",
                       "[tab-drop] decision=reattach:win-1 (strip)"}));
}

TEST(TabDrop, WithoutAnyPointerTearsOffWithOneLine) {
    std::vector<std::string> log;
    // The window is there but is not examined: without a pointer the decision ends before the
    // search.
    DropQuery query{"main", 1.0, std::nullopt, std::nullopt, {window("win-1", 0, 0, 100, 100)}};
    EXPECT_FALSE(decide_tab_drop(query, log));
    EXPECT_EQ(log, std::vector<std::string>{"[tab-drop] no cursor (js=None live=None) -> tearoff"});
}

TEST(TabDrop, SkipsTheSourceAndWindowsThatCannotBeReadAndUses40PixelsWithoutAScale) {
    std::vector<DropWindow> windows = {
        window("main", 0, 0, 1000, 1000),
        DropWindow{"win-1", shell::Point{0, 0}, std::nullopt, 1.0},
        DropWindow{"win-2", std::nullopt, shell::Size{1000, 1000}, 1.0},
        window("win-3", 0, 0, 1000, 1000, std::nullopt)};
    std::vector<std::string> log;
    // win-3 has no scale, so its band is 40 physical pixels, and y 40 lies on its inclusive edge.
    DropQuery query{"main", 1.0, shell::Point{10, 40}, std::nullopt, windows};
    EXPECT_EQ(target_text(decide_tab_drop(query, log)), "win-3 strip");
    // The three lines are the pointer, win-3 and the decision. The source and the two windows
    // lacking a size or a position leave no line.
    EXPECT_EQ(log.size(), 3u);
    query.live_cursor = shell::Point{10, 41};
    log.clear();
    EXPECT_EQ(target_text(decide_tab_drop(query, log)), "win-3 window");
    EXPECT_EQ(log.back(), "[tab-drop] decision=reattach:win-3 (over-window)");
    query.live_cursor = shell::Point{1001, 41};
    log.clear();
    EXPECT_FALSE(decide_tab_drop(query, log));
    EXPECT_EQ(log.back(), "[tab-drop] decision=tearoff (over no other window)");
}

TEST(ResolveTabDrop, ReadsBrowserWindowsOnlyAndScalesTheirLogicalSizes) {
    FakeShell shell;
    shell.windows.labels = {"main", "omni-main", "win-1"};
    shell.windows.cursor = shell::Point{1500, 900};
    // The panel lies under the pointer; it is not a place a tab can go.
    shell.windows.inner_positions = {
        {"main", {0, 0}}, {"omni-main", {1400, 800}}, {"win-1", {1000, 500}}};
    shell.windows.inner_sizes = {
        {"main", {600, 400}}, {"omni-main", {400, 400}}, {"win-1", {300, 200}}};
    shell.windows.scale_factors = {{"win-1", 2}};
    // win-1 covers (1000, 500) to (1600, 900) physically.
    auto target = resolve_tab_drop(shell.platform, "main", CursorScreen{1, 1});
    // The pointer at y 900 is on win-1's bottom edge, which counts as inside. The live pointer
    // overrides the (1, 1) passed in, which lies only over the source window.
    ASSERT_TRUE(target);
    EXPECT_EQ(to_json_text(*target), R"({"targetLabel":"win-1","isTabStrip":false})");

    shell.windows.cursor = std::nullopt;
    target = resolve_tab_drop(shell.platform, "main", std::nullopt);
    ASSERT_TRUE(target);
    // A tear-off is a successful result holding JSON null, not an error.
    EXPECT_EQ(*target, nullptr);

    // Without a live pointer the chrome's, in the source's scale (1 for a missing source).
    target = resolve_tab_drop(shell.platform, "win-7", CursorScreen{10, 10});
    ASSERT_TRUE(target);
    // With win-7 as the source, main is no longer skipped, and (10, 10) falls in its strip.
    EXPECT_EQ(to_json_text(*target), R"({"targetLabel":"main","isTabStrip":true})");
}

TEST(ReattachTab, AsksTheTargetsChromeToAdoptThePage) {
    FakeShell shell;
    shell.windows.labels = {"main", "win-2"};
    ASSERT_TRUE(reattach_tab(shell.platform, "win-2", "https://a.test/", "A"));
    ASSERT_TRUE(reattach_tab(shell.platform, "main", "", std::nullopt));
    const auto emitted = shell.events.emitted();
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_EQ(emitted[0].target, "win-2");
    EXPECT_EQ(emitted[0].event, "tab://adopt");
    EXPECT_EQ(to_json_text(emitted[0].payload), R"({"url":"https://a.test/","title":"A"})");
    EXPECT_EQ(emitted[1].target, "main");
    // An absent title drops the key, while the url key is written even when the address is empty.
    EXPECT_EQ(to_json_text(emitted[1].payload), R"({"url":""})");

    auto missing = reattach_tab(shell.platform, "win-9", "https://a.test/", std::nullopt);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "re-attach target window win-9 missing");
    // The target is looked up before anything is sent, so the failed call adds no event.
    EXPECT_EQ(shell.events.emitted().size(), 2u);
}

}  // namespace
}  // namespace vessaro::windows
