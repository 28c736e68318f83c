// What the toolkit tells the quick panel about the screen, on a private Xvfb: the monitors'
// scale under GDK_SCALE, whether the screen is composited, and the panel window's own X id.

#include <gtest/gtest.h>

#include <cstdlib>
#include <zq_desktop/quick_panel/placement.hpp>
#include <zq_webview/backend.hpp>
#include <zq_webview/context.hpp>
#include <zq_webview/gtk.hpp>

#include "quick_panel/quick_panel.hpp"

// clang-format off
#include "x11/x11_test_support.hpp"  // after our headers: Xlib defines Status
// clang-format on

namespace {

namespace qp = zq_desktop::quick_panel;

TEST(QuickPanelScreen, ScaledDesktopWithoutCompositorAndTheWindowsOwnId) {
    std::string error;
    auto& session = zq_test::shared_xvfb(error);
    if (!error.empty()) GTEST_SKIP() << error;
    for (const auto& entry : session.private_env()) {
        auto eq = entry.find('=');
        setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
    }
    setenv("GDK_BACKEND", "x11", 1);
    setenv("GDK_SCALE", "2", 1);  // read when the toolkit opens the display, below
    setenv("NO_AT_BRIDGE", "1", 1);
    unsetenv("WAYLAND_DISPLAY");

    auto context = std::make_shared<zq_webview::Context>();
    auto backend = zq_webview::make_gtk_backend(context, {});
    ASSERT_TRUE(backend) << backend.error();
    zq_webview::App app(std::move(backend).value());

    EXPECT_EQ(app.backend().monitor_scale_factor(10, 10), 2.0);
    EXPECT_EQ(app.backend().monitor_scale_factor(1919, 1079), 2.0);
    EXPECT_FALSE(app.backend().monitor_scale_factor(1920, 10));
    EXPECT_FALSE(app.backend().is_composited()) << "plain Xvfb has no compositing manager";

    // The shell's own facilities: X11 geometry, scaled as the toolkit scales.
    zq_shell::quick_panel::ensure_quick_panel_state(app);
    auto services = app.state<zq_shell::quick_panel::QuickPanelServices>();
    ASSERT_TRUE(services);
    auto primary = services->platform.geometry->primary_monitor();
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->scale_factor, 2.0);
    // 1920 × 1080 physical is 960 × 540 logical: the centred panel sits at (284, 44).
    EXPECT_EQ(qp::centered_quick_panel_position(*services->platform.geometry, 392, 452),
              (qp::PanelPoint{284, 44}));

    // The window layer names the panel's X window itself, before and after the first show.
    zq_shell::quick_panel::pre_create_quick_panel(app);
    auto panel = app.get_window("quick-panel");
    ASSERT_TRUE(panel);
    auto id = panel->native_id();
    ASSERT_TRUE(id);
    Display* d = XOpenDisplay(session.display().c_str());
    ASSERT_TRUE(d);
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(d, static_cast<Window>(*id), &name));
    EXPECT_STREQ(name, "Quick Panel");
    XFree(name);
    XCloseDisplay(d);
    panel->show();
    EXPECT_EQ(panel->native_id(), id);
}

}  // namespace
