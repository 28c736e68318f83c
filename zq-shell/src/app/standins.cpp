#include "standins.hpp"

#include "zq_shell/app/quit.hpp"

namespace zq_shell::app::standins {

void start_activity_hud(zq_webview::App&, Shell&) {}
void start_realtime_bridge(zq_webview::App&, Shell&) {}
void start_daemon_bootstrap(zq_webview::App&, Shell&) {}
void set_quick_panel_position_preference(zq_webview::App&,
                                         zq_desktop::shell_settings::QuickPanelPosition) {}
void initialize_quick_panel_controller(zq_webview::App&, bool) {}
zq::Status<std::string> apply_os_autostart(zq_webview::App&, bool) { return zq::ok(); }

void handle_tray_menu_event(zq_webview::App& app, const std::string& id) {
    // The items whose operations the shell already has; the rest arrive with the tray subsystem.
    if (id == "tray.quit") lightweight::request_full_quit(app);
    else if (id == "tray.lightweight") lightweight::enter_lightweight_mode(app);
    else if (id == "tray.open")
        if (auto window = app.state<MainWindow>()) window->show();
}

void register_quick_panel_shortcuts(
    zq_webview::App&, const std::map<std::string, zq_desktop::shell_settings::ShortcutKey>&) {}
void start_double_tap_detector(zq_webview::App&,
                               zq_desktop::shell_settings::QuickPanelDoubleTapModifier) {}
void pre_create_quick_panel(zq_webview::App&) {}
void spawn_cold_launch(Shell&) {}
void request_quick_panel_toggle(zq_webview::App&) {}

}  // namespace zq_shell::app::standins
