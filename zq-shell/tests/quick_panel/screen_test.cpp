// The panel on the screen the toolkit reports: an opaque panel without its transparent margin
// where no compositing manager draws translucency, and monitors scaled as the desktop scales.

#include <gmock/gmock.h>

#include "commands/quick_panel.hpp"
#include "fixture.hpp"
#include "quick_panel/internal.hpp"

namespace zq_shell::quick_panel::testing {
namespace {

namespace cmd = commands::quick_panel;
namespace qp = zq_desktop::quick_panel;

class ScreenTest : public QuickPanelTest {
  protected:
    void start_enabled() {
        initialize_quick_panel_controller(*app_, true);
        pre_create_quick_panel(*app_);
        ASSERT_TRUE(call(cmd::mark_quick_panel_ready_command()).ok);
    }
};

TEST_F(ScreenTest, WithoutACompositorThePanelIsTheCardAloneWhereTheCardWouldBe) {
    backend_->set_composited(false);
    set_quick_panel_position_preference(
        *app_, zq_desktop::shell_settings::QuickPanelPosition::FollowCursor);
    start_enabled();
    auto w = panel();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->definition.transparent);
    EXPECT_THAT(w->definition.initialization_scripts,
                ::testing::Contains("window.__ZQ_OPAQUE_WINDOW__ = true;"));
    EXPECT_EQ(w->definition.width, 360);
    EXPECT_EQ(w->definition.height, 420);

    request_quick_panel_toggle(*app_);
    ASSERT_TRUE(pump_until([&] { return prepare_shows() == 1; }));
    // Placed for 392 × 452 at (106, 106); the card inside starts 16 pixels in.
    EXPECT_EQ(w->position.x, 122);
    EXPECT_EQ(w->position.y, 122);
    EXPECT_EQ(w->size.width, 360);
    EXPECT_EQ(w->size.height, 420);

    ASSERT_TRUE(call(cmd::set_quick_panel_layout_command(),
                     {{"scale", 1.0}, {"previewExpanded", true}, {"windowScale", 1.0}})
                    .ok);
    ASSERT_TRUE(pump_until([&] { return w->size.width == 728; }));
    EXPECT_EQ(w->size.height, 420);
    EXPECT_EQ(w->position.x, 122);
    // The remembered anchor is still the translucent panel's corner.
    EXPECT_EQ(app_->state<QuickPanelServices>()->placement.anchor(), (qp::PanelPoint{106, 106}));
}

TEST_F(ScreenTest, WithACompositorThePanelKeepsItsTransparentMargin) {
    start_enabled();
    auto w = panel();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->definition.transparent);
    EXPECT_THAT(w->definition.initialization_scripts, ::testing::IsEmpty());
    EXPECT_EQ(w->definition.width, 392);
}

TEST_F(ScreenTest, MonitorsTakeTheToolkitsScale) {
    auto physical = std::make_shared<zq_platform::FakeDisplayGeometry>();
    physical->monitors = {zq_platform::Monitor{0, 0, 2880, 1620, 1.0},
                          zq_platform::Monitor{2880, 0, 1920, 1080, 1.0}};
    physical->cursor = zq_platform::CursorPoint{100, 100};
    backend_->set_monitor_scale(2.0);
    auto scaled = detail::with_toolkit_scale(physical, backend_);
    auto m = scaled->monitor_from_point(100, 100);
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, (zq_platform::Monitor{0, 0, 2880, 1620, 2.0}));
    ASSERT_TRUE(scaled->primary_monitor());
    EXPECT_EQ(scaled->primary_monitor()->scale_factor, 2.0);
    // Centred on the monitor under the cursor, in logical pixels: 1440 × 810 at scale 2.
    EXPECT_EQ(qp::centered_quick_panel_position(*scaled, 392, 452), (qp::PanelPoint{524, 179}));
    EXPECT_FALSE(scaled->monitor_from_point(-5, -5));
}

}  // namespace
}  // namespace zq_shell::quick_panel::testing
