// A session without X11 (no DISPLAY, a Wayland-only desktop): the quick panel reports what it
// cannot do through its answers and logs, and nothing crashes.

#include <cstdlib>

#include "commands/quick_panel.hpp"
#include "commands/settings.hpp"
#include "fixture.hpp"
#include "zq_testing/environment.hpp"

namespace zq_shell::quick_panel::testing {
namespace {

namespace cmd = commands::quick_panel;

using zq_testing::ScopedEnv;

class WithoutX11Test : public QuickPanelTest {
  protected:
    QuickPanelPlatform platform() override { return open_desktop_quick_panel_platform(); }

    ScopedEnv display_{"DISPLAY", nullptr};
    ScopedEnv wayland_{"WAYLAND_DISPLAY", "wayland-test"};
};

TEST_F(WithoutX11Test, ReportsUnavailableAndStillPreparesShows) {
    EXPECT_EQ(call(cmd::get_quick_panel_double_tap_availability_command()).payload,
              json::value("unsupported_display_session"));
    EXPECT_EQ(call(cmd::quick_panel_uses_compositor_shortcuts_command()).payload,
              json::value(true));

    register_quick_panel_shortcuts(*app_, {});
    EXPECT_TRUE(app_->state<CurrentShortcuts>()->current_shortcuts().empty());
    EXPECT_TRUE(logs_.logged({"Failed to register global shortcut during startup", "ctrl+alt+v"}));

    ASSERT_TRUE(start_double_tap_detector(
        *app_, zq_desktop::shell_settings::QuickPanelDoubleTapModifier::Alt));
    auto lock = app_->state<KeyboardShortcutsUpdateLock>();
    auto released = asio::co_spawn(
        runtime_->executor(),
        [lock]() -> asio::awaitable<void> {
            co_await lock->acquire();
            KeyboardShortcutsUpdateLock::Guard guard(lock);
        },
        asio::use_future);
    ASSERT_EQ(released.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(logs_.logged({"Failed to initialize quick panel modifier double-tap listener"}));

    // A second launch with --quick-panel still gets a (centred, fallback) panel prepared.
    initialize_quick_panel_controller(*app_, true);
    pre_create_quick_panel(*app_);
    ASSERT_TRUE(call(cmd::mark_quick_panel_ready_command()).ok);
    request_quick_panel_toggle(*app_);
    ASSERT_TRUE(pump_until([&] { return prepare_shows() == 1; }));
    EXPECT_EQ(panel()->position.x, 204);
    EXPECT_EQ(panel()->position.y, 74);

    auto pasted = call(cmd::paste_to_previous_app_command());
    EXPECT_FALSE(pasted.ok);
    EXPECT_EQ(pasted.payload, json::value("No previous foreground window captured"));
}

}  // namespace
}  // namespace zq_shell::quick_panel::testing

namespace zq_shell::quick_panel::testing {
namespace {

TEST_F(WithoutX11Test, FolderPickerWithoutADisplayIsAnInternalError) {
    auto spec = commands::settings::pick_directory_command();
    auto reply = call(spec);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.payload, json::parse(R"({"code":"InternalError",)"
                                         R"("message":"dialog is unavailable: no display"})"));
}

}  // namespace
}  // namespace zq_shell::quick_panel::testing
