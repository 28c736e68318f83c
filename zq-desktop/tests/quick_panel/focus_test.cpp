#include "zq_desktop/quick_panel/focus.hpp"

#include <gtest/gtest.h>

#include <zq_platform/foreground_fake.hpp>

namespace zq_desktop::quick_panel {
namespace {

using namespace std::chrono_literals;
using zq_platform::FakeWindowFocus;

constexpr NativeWindow kPanel = 7;
constexpr NativeWindow kEditor = 100;
constexpr NativeWindow kEditorEntry = 101;

struct FocusFixture : ::testing::Test {
    FakeWindowFocus windows;
    ForegroundTracker tracker;
    FocusFixture() {
        windows.open(kPanel);
        windows.open(kEditor, kEditorEntry);
        windows.bring_to_front(kEditor);
    }
};

TEST_F(FocusFixture, CaptureThenRestoreOnceWithInnerFocus) {
    tracker.capture(windows, kPanel);
    EXPECT_EQ(tracker.captured(), (PreviousForegroundWindow{kEditor, kEditorEntry}));
    windows.bring_to_front(kPanel);
    ASSERT_TRUE(tracker.restore_previous_foreground_window(windows));
    EXPECT_EQ(windows.front(), kEditor);
    EXPECT_EQ(windows.keyboard_focus(), kEditorEntry);
    auto again = tracker.restore_previous_foreground_window(windows);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "No previous foreground window captured");
}

TEST_F(FocusFixture, PanelInFrontKeepsTheEarlierCapture) {
    tracker.capture(windows, kPanel);
    windows.bring_to_front(kPanel);
    tracker.capture(windows, kPanel);
    EXPECT_EQ(tracker.captured()->window, kEditor);
    tracker.capture(windows, std::nullopt);  // panel handle unknown: skipped
    EXPECT_EQ(tracker.captured()->window, kEditor);
}

TEST_F(FocusFixture, RestoreFailuresNameTheLabel) {
    tracker.capture(windows, kPanel);
    windows.close(kEditor);
    auto gone = tracker.restore_previous_foreground_window(windows);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), "Stored previous app window handle is no longer valid");

    windows.open(kEditor);
    windows.refuse_activation(true);
    auto refused = activate_window(windows, kEditor, 0, kPreviousAppLabel);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "SetForegroundWindow failed while restoring previous app");
}

TEST_F(FocusFixture, MinimisedWindowIsRestoredFirst) {
    windows.minimize(kEditor);
    ASSERT_TRUE(activate_window(windows, kEditor, 0, kPreviousAppLabel));
    EXPECT_EQ(windows.restored(), (std::vector<NativeWindow>{kEditor}));
    EXPECT_EQ(windows.front(), kEditor);
    EXPECT_EQ(windows.keyboard_focus(), kEditor);  // no inner focus to move to
}

TEST(BlurRuleTest, DebounceCountsFromTheLatestShow) {
    ShowClock clock;
    std::chrono::steady_clock::time_point t0{10s};
    EXPECT_FALSE(clock.on_blur(t0).suppressed);  // no show yet: verify
    clock.mark_shown(t0);
    auto at150 = clock.on_blur(t0 + 150ms);
    EXPECT_TRUE(at150.suppressed);
    EXPECT_EQ(at150.elapsed_ms, 150);
    EXPECT_TRUE(clock.on_blur(t0 + 299ms + 999us).suppressed);
    EXPECT_FALSE(clock.on_blur(t0 + 300ms).suppressed);
    EXPECT_FALSE(clock.on_blur(t0 + 350ms).suppressed);
    clock.mark_shown(t0 + 1s);
    EXPECT_TRUE(clock.on_blur(t0 + 1s + 10ms).suppressed);
    EXPECT_FALSE(should_hide_after_blur(true));
    EXPECT_TRUE(should_hide_after_blur(false));
}

}  // namespace
}  // namespace zq_desktop::quick_panel
