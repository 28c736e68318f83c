#include "zq_desktop/quick_panel/toggle_controller.hpp"

#include <gtest/gtest.h>

namespace zq_desktop::quick_panel {
namespace {

struct ToggleFixture : ::testing::Test {
    QuickPanelToggleController controller;
    int dispatched = 0;
    bool dispatch_fails = false;
    DispatchToggle dispatch = [this]() -> zq::Status<std::string> {
        if (dispatch_fails) return zq::fail(std::string("loop gone"));
        ++dispatched;
        return zq::ok();
    };
};

TEST_F(ToggleFixture, TogglesBeforeSetUpQueueAndCancelInPairs) {
    request_quick_panel_toggle(controller, dispatch);
    EXPECT_TRUE(controller.flags().pending_toggle);
    request_quick_panel_toggle(controller, dispatch);
    EXPECT_FALSE(controller.flags().pending_toggle);
    request_quick_panel_toggle(controller, dispatch);
    EXPECT_FALSE(controller.initialize(true));  // page not ready yet: stays queued
    EXPECT_TRUE(controller.flags().pending_toggle);
    ASSERT_TRUE(mark_quick_panel_ready(controller, dispatch));
    EXPECT_EQ(dispatched, 1);
    ASSERT_TRUE(mark_quick_panel_ready(controller, dispatch));  // consumed only once
    EXPECT_EQ(dispatched, 1);
    request_quick_panel_toggle(controller, dispatch);
    EXPECT_EQ(dispatched, 2);
}

TEST_F(ToggleFixture, DisabledDropsTogglesAndReadinessLeavesPendingAlone) {
    request_quick_panel_toggle(controller, dispatch);
    EXPECT_FALSE(controller.initialize(false));
    EXPECT_FALSE(controller.flags().pending_toggle);  // disabling clears a queued toggle
    request_quick_panel_toggle(controller, dispatch);
    EXPECT_FALSE(controller.flags().pending_toggle);
    EXPECT_EQ(dispatched, 0);

    QuickPanelToggleController other;
    request_quick_panel_toggle(other, dispatch);           // queued before set-up
    ASSERT_TRUE(mark_quick_panel_ready(other, dispatch));  // not enabled: left as it is
    EXPECT_EQ(other.flags(), (ToggleFlags{false, false, true, true}));
    EXPECT_TRUE(other.initialize(true));  // set-up finds it and asks for one toggle
    EXPECT_FALSE(other.flags().pending_toggle);
}

TEST_F(ToggleFixture, EnableCommandStatesEnabledAndDisableDropsQueue) {
    controller.set_enabled(true);
    request_quick_panel_toggle(controller, dispatch);  // page not ready: queued
    controller.set_enabled(false);
    EXPECT_EQ(controller.flags(), (ToggleFlags{true, false, false, false}));
}

TEST_F(ToggleFixture, FailedHandOverIsReportedByReadiness) {
    request_quick_panel_toggle(controller, dispatch);
    controller.initialize(true);
    dispatch_fails = true;
    auto status = mark_quick_panel_ready(controller, dispatch);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "Failed to dispatch quick panel toggle to main thread: loop gone");
    request_quick_panel_toggle(controller, dispatch);  // logged and dropped
    EXPECT_EQ(dispatched, 0);
}

}  // namespace
}  // namespace zq_desktop::quick_panel
