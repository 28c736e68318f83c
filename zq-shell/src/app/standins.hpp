#pragma once
// Start-up steps whose subsystems are not in this build yet. Each keeps its place in the set-up
// order and does the least that keeps the shell's behaviour and log true; the subsystem that owns
// it replaces the body.

#include <map>
#include <string>
#include <zq/result.hpp>
#include <zq_desktop/shell_settings/shell_settings.hpp>
#include <zq_webview/app.hpp>

#include "zq_shell/app/shell.hpp"

namespace zq_shell::app::standins {

void set_quick_panel_position_preference(zq_webview::App& app,
                                         zq_desktop::shell_settings::QuickPanelPosition position);
void initialize_quick_panel_controller(zq_webview::App& app, bool enabled);
zq::Status<std::string> apply_os_autostart(zq_webview::App& app, bool enabled);
void register_quick_panel_shortcuts(
    zq_webview::App& app,
    const std::map<std::string, zq_desktop::shell_settings::ShortcutKey>& shortcuts);
void start_double_tap_detector(zq_webview::App& app,
                               zq_desktop::shell_settings::QuickPanelDoubleTapModifier modifier);
void pre_create_quick_panel(zq_webview::App& app);
void request_quick_panel_toggle(zq_webview::App& app);

}  // namespace zq_shell::app::standins
