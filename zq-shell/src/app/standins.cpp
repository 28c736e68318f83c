#include "standins.hpp"


namespace zq_shell::app::standins {

void set_quick_panel_position_preference(zq_webview::App&,
                                         zq_desktop::shell_settings::QuickPanelPosition) {}
void initialize_quick_panel_controller(zq_webview::App&, bool) {}
zq::Status<std::string> apply_os_autostart(zq_webview::App&, bool) { return zq::ok(); }

void register_quick_panel_shortcuts(
    zq_webview::App&, const std::map<std::string, zq_desktop::shell_settings::ShortcutKey>&) {}
void start_double_tap_detector(zq_webview::App&,
                               zq_desktop::shell_settings::QuickPanelDoubleTapModifier) {}
void pre_create_quick_panel(zq_webview::App&) {}
void request_quick_panel_toggle(zq_webview::App&) {}

}  // namespace zq_shell::app::standins
