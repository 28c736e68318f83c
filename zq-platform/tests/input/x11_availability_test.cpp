#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <zq_platform/foreground.hpp>
#include <zq_platform/input.hpp>
#include <zq_platform/monitors.hpp>
#include <zq_platform/shortcuts.hpp>
#include <zq_platform/x11/session.hpp>
#include <zq_testing/environment.hpp>

namespace zq_platform {
namespace {

using zq_testing::ScopedEnv;

TEST(X11Availability, WaylandOnlySessionReportsUnavailableEverywhere) {
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-0");
    const std::string expected =
        "X11 is not available in this Wayland session (DISPLAY is not set)";
    auto session = x11::x11_session_available();
    ASSERT_FALSE(session);
    EXPECT_EQ(session.error(), expected);
    EXPECT_EQ(open_x11_global_shortcuts().error(), expected);
    EXPECT_EQ(open_x11_modifier_probe().error(), expected);
    EXPECT_EQ(open_x11_key_synthesizer().error(), expected);
    EXPECT_EQ(open_x11_window_focus().error(), expected);
    EXPECT_EQ(open_x11_display_geometry().error(), expected);
}

TEST(X11Availability, MissingServerIsAnErrorNotACrash) {
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    {
        ScopedEnv display("DISPLAY", nullptr);
        EXPECT_EQ(x11::x11_session_available().error(),
                  "no X11 display available (DISPLAY is not set)");
    }
    auto refused = open_x11_global_shortcuts(":9731");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "cannot open X11 display ':9731'");
}

}  // namespace
}  // namespace zq_platform
