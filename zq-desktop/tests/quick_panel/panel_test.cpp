#include "zq_desktop/quick_panel/panel.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <zq_platform/foreground_fake.hpp>
#include <zq_testing/environment.hpp>

namespace zq_desktop::quick_panel {
namespace {

using namespace std::chrono_literals;

constexpr zq_platform::NativeWindow kPanelHandle = 500;
constexpr zq_platform::NativeWindow kEditor = 42;

struct FakePanel : PanelWindow {
    zq_platform::FakeWindowFocus& focus;
    bool visible = false;
    PanelSize size{392, 452};
    PanelPoint position = kOffScreenPosition;
    int prepare_events = 0;
    bool refuse_move = false;

    explicit FakePanel(zq_platform::FakeWindowFocus& f) : focus(f) { focus.open(kPanelHandle); }
    bool is_visible() override { return visible; }
    bool is_focused() override { return focus.front() == kPanelHandle; }
    void show() override { visible = true; }
    void hide() override { visible = false; }
    zq::Status<std::string> set_size(PanelSize s) override {
        size = s;
        return zq::ok();
    }
    zq::Status<std::string> set_position(PanelPoint p) override {
        if (refuse_move) return zq::fail(std::string("no"));
        position = p;
        return zq::ok();
    }
    std::optional<zq_platform::NativeWindow> native_handle() override { return kPanelHandle; }
    zq::Status<std::string> emit_prepare_show() override {
        ++prepare_events;
        return zq::ok();
    }
};

struct PanelFixture : ::testing::Test {
    zq_platform::FakeWindowFocus focus;
    zq_platform::FakeDisplayGeometry geometry;
    ForegroundTracker tracker;
    PlacementState placement;
    ShowClock show_clock;
    std::unique_ptr<FakePanel> panel;
    int created = 0;
    std::chrono::steady_clock::time_point now{100s};
    QuickPanelContext context{focus,
                              geometry,
                              tracker,
                              placement,
                              show_clock,
                              [this]() -> PanelWindow* { return panel.get(); },
                              [this] {
                                  ++created;
                                  panel = std::make_unique<FakePanel>(focus);
                              },
                              [this] { return now; }};

    PanelFixture() {
        geometry.monitors = {{0, 0, 1920, 1080, 1}};
        geometry.cursor = zq_platform::CursorPoint{100, 100};
        focus.open(kEditor);
        focus.bring_to_front(kEditor);
        context.pre_create();
        created = 0;
    }
};

TEST_F(PanelFixture, ToggleOpensHiddenPreparedThenFocusedThenCloses) {
    placement.set_quick_panel_position_preference(QuickPanelPosition::FollowCursor);
    toggle_quick_panel(context);
    EXPECT_FALSE(panel->visible);  // prepared, still hidden
    EXPECT_EQ(panel->position, (PanelPoint{106, 106}));
    EXPECT_EQ(placement.anchor(), (PanelPoint{106, 106}));
    EXPECT_EQ(panel->prepare_events, 1);
    EXPECT_EQ(tracker.captured()->window, kEditor);
    EXPECT_EQ(show_clock.last_shown_at(), now);

    show_and_focus_quick_panel(context);
    EXPECT_TRUE(panel->visible);
    EXPECT_EQ(focus.front(), kPanelHandle);

    toggle_quick_panel(context);
    EXPECT_FALSE(panel->visible);
    EXPECT_EQ(focus.front(), kEditor);
    EXPECT_FALSE(tracker.captured());
}

TEST_F(PanelFixture, ShowWithoutWindowCreatesItInline) {
    panel.reset();
    show_quick_panel(context);
    EXPECT_EQ(created, 1);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->position, (PanelPoint{764, 314}));
}

TEST_F(PanelFixture, ShowWhilePanelInFrontKeepsEarlierCaptureAndFailedMoveKeepsAnchor) {
    show_quick_panel(context);
    show_and_focus_quick_panel(context);
    panel->refuse_move = true;
    geometry.cursor = zq_platform::CursorPoint{1000, 1000};
    show_quick_panel(context);  // a second preparation while the panel has the focus
    EXPECT_EQ(tracker.captured()->window, kEditor);
    EXPECT_EQ(placement.anchor(), (PanelPoint{764, 314}));
}

TEST_F(PanelFixture, LayoutWidensLeftNearTheRightEdgeAndCollapsesBack) {
    placement.set_quick_panel_position_preference(QuickPanelPosition::FollowCursor);
    geometry.cursor = zq_platform::CursorPoint{1800, 100};
    show_quick_panel(context);
    ASSERT_EQ(panel->position, (PanelPoint{1402, 106}));
    EXPECT_EQ(resolve_quick_panel_expand_side(context, 1), QuickPanelExpandSide::Left);
    EXPECT_EQ(panel->position, (PanelPoint{1402, 106}));  // asking moves nothing
    apply_quick_panel_layout(context, 1, true);
    EXPECT_EQ(panel->size, (PanelSize{760, 452}));
    EXPECT_EQ(panel->position, (PanelPoint{1034, 106}));
    apply_quick_panel_layout(context, 1, false);
    EXPECT_EQ(panel->size, (PanelSize{392, 452}));
    EXPECT_EQ(panel->position, (PanelPoint{1402, 106}));
}

TEST_F(PanelFixture, BlurRuleCountsFromTheLatestPreparation) {
    EXPECT_TRUE(quick_panel_blur_needs_verification(context));  // never shown
    show_quick_panel(context);
    now += 150ms;
    EXPECT_FALSE(quick_panel_blur_needs_verification(context));
    now += 200ms;  // 350 ms after the show
    EXPECT_TRUE(quick_panel_blur_needs_verification(context));
}

TEST(DevelopmentEnvTest, AcceptsDevAndDevelopmentInAnyCase) {
    struct Case {
        const char* value;
        bool expected;
    };
    const Case cases[] = {{"DEV", true},      {"Development", true}, {"dev", true},
                          {"devel", false},   {"", false},           {"prod", false},
                          {"dev\xff", false}, {nullptr, false}};
    for (const auto& c : cases) {
        zq_testing::ScopedEnv env("MORVESSA_ENV", c.value);
        EXPECT_EQ(is_development_env(), c.expected) << (c.value ? c.value : "(unset)");
    }
}

}  // namespace
}  // namespace zq_desktop::quick_panel
