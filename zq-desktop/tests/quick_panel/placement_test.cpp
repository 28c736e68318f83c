#include "zq_desktop/quick_panel/placement.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zq_desktop::quick_panel {
namespace {

using zq_platform::CursorPoint;
using zq_platform::FakeDisplayGeometry;
using zq_platform::Monitor;

FakeDisplayGeometry one_monitor(Monitor m, std::optional<CursorPoint> cursor) {
    FakeDisplayGeometry g;
    g.monitors = {m};
    g.cursor = cursor;
    return g;
}

TEST(PlacementTest, SizeFollowsClampedScale) {
    EXPECT_EQ(quick_panel_window_size(1, false), (PanelSize{392, 452}));
    EXPECT_EQ(quick_panel_window_size(1, true), (PanelSize{760, 452}));
    EXPECT_EQ(quick_panel_window_size(0.5, false), (PanelSize{320, 368}));
    EXPECT_EQ(quick_panel_window_size(2, false), (PanelSize{572, 662}));
    EXPECT_EQ(quick_panel_window_size(std::nan(""), false), (PanelSize{392, 452}));
    EXPECT_EQ(quick_panel_window_size(std::numeric_limits<double>::infinity(), false),
              (PanelSize{392, 452}));
}

TEST(PlacementTest, PlaceOnAxisAfterBeforeOrClamped) {
    EXPECT_EQ(place_on_axis(100, 0, 1920, 392), 106);
    EXPECT_EQ(place_on_axis(1800, 0, 1920, 392), 1402);
    EXPECT_EQ(place_on_axis(500, 0, 1000, 900), 100);
    EXPECT_EQ(place_on_axis(500, 0, 800, 900), 0);
}

TEST(PlacementTest, FollowCursorPlacesBesideTheCursor) {
    struct Case {
        Monitor monitor;
        CursorPoint cursor;
        PanelPoint expected;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080, 1}, {100, 100}, {106, 106}},
        {{0, 0, 1920, 1080, 1}, {1800, 900}, {1402, 442}},
        // Scale 1.5: the cursor (1500, 150) is (1000, 100) logical on a 1920 x 1080 monitor.
        {{0, 0, 2880, 1620, 1.5}, {1500, 150}, {1006, 106}},
        // A second monitor to the right.
        {{1920, 0, 1920, 1080, 1}, {3800, 10}, {3402, 16}},
    };
    for (const auto& c : cases) {
        PlacementState state;
        state.set_quick_panel_position_preference(QuickPanelPosition::FollowCursor);
        auto g = one_monitor(c.monitor, c.cursor);
        EXPECT_EQ(compute_quick_panel_position(state, g, 392, 452), c.expected)
            << c.cursor.x << "," << c.cursor.y;
    }
}

TEST(PlacementTest, CenterUsesTheMonitorUnderTheCursor) {
    PlacementState state;
    FakeDisplayGeometry g;
    g.monitors = {{0, 0, 1920, 1080, 1}, {1920, 0, 2560, 1440, 1}};
    g.cursor = CursorPoint{2000, 50};
    EXPECT_EQ(compute_quick_panel_position(state, g, 392, 452), (PanelPoint{1920 + 1084, 494}));
    g.cursor = CursorPoint{10, 10};
    EXPECT_EQ(compute_quick_panel_position(state, g, 392, 452), (PanelPoint{764, 314}));
    g.cursor = CursorPoint{-500, -500};  // outside every monitor: the primary one
    EXPECT_EQ(compute_quick_panel_position(state, g, 392, 452), (PanelPoint{764, 314}));
}

TEST(PlacementTest, FallbacksWhenCursorOrMonitorsAreMissing) {
    PlacementState state;
    state.set_quick_panel_position_preference(QuickPanelPosition::FollowCursor);
    FakeDisplayGeometry none;
    none.cursor = CursorPoint{10, 10};
    EXPECT_EQ(compute_quick_panel_position(state, none, 392, 452), (PanelPoint{204, 74}));
    auto no_cursor = one_monitor({0, 0, 1920, 1080, 1}, std::nullopt);
    EXPECT_EQ(compute_quick_panel_position(state, no_cursor, 392, 452), (PanelPoint{764, 314}));
}

TEST(PlacementTest, ExpansionGrowsRightLeftOrClamps) {
    struct Case {
        double monitor_width;
        double anchor_x;
        QuickPanelExpandSide side;
        double x;
    };
    const Case cases[] = {
        {1920, 100, QuickPanelExpandSide::Right, 100},
        {1920, 1500, QuickPanelExpandSide::Left, 1132},
        {800, 100, QuickPanelExpandSide::Right, 40},
    };
    for (const auto& c : cases) {
        PlacementState state;
        state.remember_quick_panel_anchor({c.anchor_x, 50});
        auto g = one_monitor({0, 0, static_cast<std::uint32_t>(c.monitor_width), 1080, 1},
                             CursorPoint{10, 10});
        auto d = decide_expansion(state, g, 1);
        EXPECT_EQ(d.side, c.side) << c.anchor_x;
        EXPECT_EQ(d.x, c.x) << c.anchor_x;
        auto plan = plan_quick_panel_layout(state, g, 1, true);
        EXPECT_EQ(plan.position, (PanelPoint{c.x, 50}));
        EXPECT_EQ(plan.anchor_to_remember, (PanelPoint{c.anchor_x, 50}));
        EXPECT_EQ(plan.size, (PanelSize{760, 452}));
    }
    PlacementState no_bounds;
    no_bounds.remember_quick_panel_anchor({5000, 0});
    FakeDisplayGeometry empty;
    EXPECT_EQ(decide_expansion(no_bounds, empty, 1).side, QuickPanelExpandSide::Right);
}

TEST(PlacementTest, CollapsedLayoutReturnsToTheAnchor) {
    PlacementState state;
    state.remember_quick_panel_anchor({1500, 40});
    auto g = one_monitor({0, 0, 1920, 1080, 1}, CursorPoint{0, 0});
    auto plan = plan_quick_panel_layout(state, g, 1.2, false);
    EXPECT_EQ(plan.position, (PanelPoint{1500, 40}));
    EXPECT_DOUBLE_EQ(plan.size.width, 360 * 1.2 + 32);
}

TEST(PlacementTest, WireNames) {
    EXPECT_EQ(position_from_wire_name("follow_cursor"), QuickPanelPosition::FollowCursor);
    EXPECT_EQ(position_from_wire_name("center"), QuickPanelPosition::Center);
    EXPECT_FALSE(position_from_wire_name("Center"));
    EXPECT_EQ(expand_side_wire_name(QuickPanelExpandSide::Left), "left");
}

}  // namespace
}  // namespace zq_desktop::quick_panel
