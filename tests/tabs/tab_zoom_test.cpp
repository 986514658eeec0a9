/*
 * Checks how a tab's zoom level is stepped, requested and remembered. Stepping, reading a change
 * from its name and deriving a site from an address are free functions without state. TabZoom
 * alone holds state: levels keyed by site, limited in number, with the order of setting deciding
 * which is dropped. Each test that needs one builds its own, so no levels carry over.
 */
#include "tabs/tab_zoom.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace vessaro::tabs {
namespace {

TEST(TabZoom, StepsMoveToTheNeighbouringLevelAndStopAtTheEnds) {
    struct Case {
        double from;
        ZoomChange change;
        double to;
    };
    // From 1.0999999 a strict "next larger level" would give 1.1, a step nobody could see;
    // counting it as 1.1 already gives 1.25. Levels beyond the ends come back to the nearest end,
    // as 9.0 does to 3.0, and NaN, which has no neighbours, falls back to 1.0.
    const Case cases[] = {
        {1.0, ZoomChange::In, 1.1},
        {1.0, ZoomChange::Out, 0.9},
        {1.1, ZoomChange::Out, 1.0},
        {0.9, ZoomChange::In, 1.0},
        {1.25, ZoomChange::In, 1.5},
        // A level between steps moves to the next step that way.
        {1.2, ZoomChange::In, 1.25},
        {1.2, ZoomChange::Out, 1.1},
        // A level a rounding error away from a step counts as that step.
        {1.0999999, ZoomChange::In, 1.25},
        {3.0, ZoomChange::In, 3.0},
        {0.3, ZoomChange::Out, 0.3},
        {9.0, ZoomChange::Out, 3.0},
        {0.01, ZoomChange::In, 0.3},
        {2.5, ZoomChange::Reset, 1.0},
        {std::numeric_limits<double>::quiet_NaN(), ZoomChange::In, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(next_zoom_level(c.from, c.change), c.to) << c.from;
    }
}

TEST(TabZoom, ChangesAreReadOnlyFromTheirNames) {
    EXPECT_EQ(parse_zoom_change("in"), ZoomChange::In);
    EXPECT_EQ(parse_zoom_change("out"), ZoomChange::Out);
    EXPECT_EQ(parse_zoom_change("reset"), ZoomChange::Reset);
    for (const char* bad : {"", "IN", "in ", "zoom", "1.5"}) {
        EXPECT_FALSE(parse_zoom_change(bad)) << bad;
    }
}

TEST(TabZoom, EachSiteKeepsItsLevelAndTheSiteIsTheHostAndPort) {
    // The scheme, path, query and fragment are left out of the site, and an address without a host
    // gives an empty one.
    EXPECT_EQ(zoom_site("https://a.example/page?q=1#x"), "a.example");
    EXPECT_EQ(zoom_site("http://127.0.0.1:8080/x"), "127.0.0.1:8080");
    EXPECT_EQ(zoom_site("about:blank"), "");
    EXPECT_EQ(zoom_site("not a url"), "");

    TabZoom zoom;
    EXPECT_DOUBLE_EQ(zoom.level("a.example"), 1.0);
    zoom.set("a.example", 1.5);
    zoom.set("b.example", 0.8);
    EXPECT_DOUBLE_EQ(zoom.level("a.example"), 1.5);
    EXPECT_DOUBLE_EQ(zoom.level("b.example"), 0.8);
    // The port is part of the key, so this site was never set and reads the default of 1.0.
    EXPECT_DOUBLE_EQ(zoom.level("a.example:8080"), 1.0);
    zoom.set("a.example", 1.0);
    EXPECT_DOUBLE_EQ(zoom.level("a.example"), 1.0);
}

TEST(TabZoom, KeepsOnlyTheMostRecentlySetSites) {
    TabZoom zoom;
    // The loop runs to kMaxSites inclusive, one site more than fits, which pushes out site0.
    for (size_t i = 0; i <= TabZoom::kMaxSites; ++i) {
        zoom.set("site" + std::to_string(i), 2.0);
    }
    // Setting the first again makes it recent; the second is the oldest and goes next.
    zoom.set("site1", 2.0);
    zoom.set("another", 2.0);
    // A dropped site reads 1.0 again, which is why every site was set to 2.0.
    EXPECT_DOUBLE_EQ(zoom.level("site0"), 1.0);
    EXPECT_DOUBLE_EQ(zoom.level("site1"), 2.0);
    EXPECT_DOUBLE_EQ(zoom.level("site2"), 1.0);
    EXPECT_DOUBLE_EQ(zoom.level("site3"), 2.0);
    EXPECT_DOUBLE_EQ(zoom.level("another"), 2.0);
}

}  // namespace
}  // namespace vessaro::tabs
