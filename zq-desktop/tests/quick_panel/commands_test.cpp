#include <gtest/gtest.h>

#include "zq_desktop/quick_panel/availability.hpp"
#include "zq_desktop/quick_panel/keystrokes.hpp"

namespace zq_desktop::quick_panel {
namespace {

MainThreadRunner runner(std::optional<MainThreadError> failure) {
    return [failure](MainThreadWork work) -> zq::Result<zq::Status<std::string>, MainThreadError> {
        if (failure) return zq::fail(*failure);
        return work();
    };
}

TEST(QuickPanelCommandsTest, HandOverFailuresAndOutcomes) {
    auto fine = [] { return zq::Status<std::string>(zq::ok()); };
    auto broken = [] { return zq::Status<std::string>(zq::fail(std::string("no target"))); };
    struct Case {
        std::optional<MainThreadError> failure;
        MainThreadWork work;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {std::nullopt, fine, std::nullopt},
        {std::nullopt, broken, "no target"},
        {MainThreadError{MainThreadFailure::DispatchFailed, "loop gone"}, fine,
         "Failed to dispatch to main thread: loop gone"},
        {MainThreadError{MainThreadFailure::Dropped, ""}, fine, "Main thread dropped result"},
    };
    for (const auto& c : cases) {
        for (auto* command : {&paste_to_previous_app, &type_file_paths_to_previous_app}) {
            auto status = (*command)(runner(c.failure), c.work);
            if (c.error) {
                ASSERT_FALSE(status);
                EXPECT_EQ(status.error(), *c.error);
            } else {
                EXPECT_TRUE(status);
            }
        }
    }
}

TEST(QuickPanelCommandsTest, AvailabilityFollowsTheX11Session) {
    zq::Status<std::string> x11 = zq::ok();
    zq::Status<std::string> none = zq::fail(std::string("no X11 display available"));
    EXPECT_EQ(availability_wire_name(double_tap_availability(x11)), "supported");
    EXPECT_EQ(availability_wire_name(double_tap_availability(none)), "unsupported_display_session");
    EXPECT_FALSE(quick_panel_uses_compositor_shortcuts(x11, true));
    EXPECT_FALSE(quick_panel_uses_compositor_shortcuts(none, false));
    EXPECT_TRUE(quick_panel_uses_compositor_shortcuts(none, true));
}

}  // namespace
}  // namespace zq_desktop::quick_panel
