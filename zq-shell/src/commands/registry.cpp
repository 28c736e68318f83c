#include "commands/registry.hpp"

#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "commands/autostart.hpp"
#include "commands/config.hpp"
#include "commands/content_lock.hpp"
#include "commands/desktop_theme.hpp"
#include "commands/device.hpp"
#include "commands/diagnostics.hpp"
#include "commands/quick_panel.hpp"
#include "commands/restart.hpp"
#include "commands/settings.hpp"
#include "commands/startup.hpp"
#include "commands/storage.hpp"
#include "commands/tray.hpp"
#include "commands/updater.hpp"
#include "commands/visual_effects.hpp"
#include "commands/window_chrome.hpp"

namespace zq_shell::command_registry {

using commands::CommandSpec;

const std::vector<CommandSpec>& command_list() {
    namespace c = commands;
    static const std::vector<CommandSpec> list = {
        c::content_lock::get_content_unlocked_command(),
        c::content_lock::get_profile_recovery_command(),
        c::content_lock::unlock_content_command(),
        c::content_lock::unlock_content_from_keyring_command(),
        c::content_lock::show_content_unlock_command(),
        desktop_theme::get_desktop_theme_command(),
        desktop_theme::set_follow_omarchy_theme_command(),
        visual_effects::get_visual_effects_command(),
        visual_effects::set_visual_effects_mode_command(),
        visual_effects::report_visual_effects_environment_command(),
        visual_effects::begin_visual_effects_sample_command(),
        visual_effects::report_visual_effects_sample_command(),
        c::tray::set_tray_language_command(),
        c::get_shell_pid_command(),
        c::get_device_id_command(),
        c::get_device_meta_command(),
        c::startup::get_daemon_connection_info_command(),
        c::startup::get_daemon_session_command(),
        c::startup::get_daemon_bootstrap_failure_command(),
        c::startup::get_daemon_startup_status_command(),
        c::startup::take_pending_navigation_command(),
        c::window_chrome::main_window_presentation_ready_command(),
        c::restart::restart_app_command(),
        c::restart::restart_daemon_command(),
        c::autostart::update_autostart_command(),
        c::updater::check_for_update_command(),
        c::updater::download_update_command(),
        c::updater::cancel_download_command(),
        c::updater::get_download_progress_command(),
        c::updater::install_update_command(),
        c::updater::get_install_kind_command(),
        c::updater::dev_open_updater_window_command(),
        c::updater::open_updater_window_command(),
        c::updater::skip_version_command(),
        c::updater::get_auto_download_update_command(),
        c::updater::set_auto_download_update_command(),
        c::storage::open_data_directory_command(),
        c::storage::open_logs_directory_command(),
        c::diagnostics::export_startup_logs_command(),
        c::storage::reveal_path_command(),
        c::quick_panel::paste_to_previous_app_command(),
        c::quick_panel::type_file_paths_to_previous_app_command(),
        c::quick_panel::dismiss_quick_panel_command(),
        c::quick_panel::set_quick_panel_layout_command(),
        c::quick_panel::finalize_quick_panel_show_command(),
        c::quick_panel::mark_quick_panel_ready_command(),
        c::quick_panel::get_quick_panel_double_tap_availability_command(),
        c::quick_panel::quick_panel_uses_compositor_shortcuts_command(),
        c::quick_panel::set_quick_panel_enabled_command(),
        c::quick_panel::set_quick_panel_double_tap_modifier_command(),
        c::quick_panel::set_quick_panel_position_command(),
        c::quick_panel::resolve_quick_panel_expand_side_command(),
        c::settings::update_keyboard_shortcuts_command(),
        c::settings::pick_directory_command(),
        c::config::export_config_package_command(),
        c::config::pick_config_bundle_path_command(),
        c::config::preview_config_import_command(),
        c::config::import_config_package_command(),
        c::window_chrome::set_traffic_light_position_command(),
        c::window_chrome::mark_main_window_ready_command(),
    };
    return list;
}

bool dispatch_command(zq_webview::App& app, zq_webview::Invocation invocation,
                      const boost::asio::any_io_executor& executor) {
    for (const auto& spec : command_list()) {
        if (spec.name != invocation.command) continue;
        if (spec.name == "get_shell_pid") {
            invocation.responder.resolve(static_cast<std::uint64_t>(::getpid()));
        } else if (!spec.body) {
            commands::window_chrome::mark_main_window_ready(app, std::move(invocation), spec);
        } else {
            boost::asio::co_spawn(executor, commands::run_command(app, std::move(invocation), spec),
                                  boost::asio::detached);
        }
        return true;
    }
    return false;
}

zq_webview::CommandHandler make_command_handler(boost::asio::any_io_executor executor) {
    return [executor](zq_webview::App& app, zq_webview::Invocation invocation) {
        // Kept for the reply: dispatch_command releases an invocation it does not handle.
        auto responder = invocation.responder;
        std::string name = invocation.command;
        if (!dispatch_command(app, std::move(invocation), executor)) {
            responder.reject(boost::json::string("Command " + name + " not found"));
        }
    };
}

std::vector<zq_json::CommandDescription> collect_command_types(zq_json::TypeRegistry& registry) {
    std::vector<zq_json::CommandDescription> out;
    for (const auto& spec : command_list()) {
        bool inline_answer = !spec.body;
        out.push_back(commands::describe_command(spec, registry, !inline_answer));
    }
    return out;
}

}  // namespace zq_shell::command_registry
