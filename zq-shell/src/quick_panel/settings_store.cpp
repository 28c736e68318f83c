#include "quick_panel/settings_store.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <zq_daemon_client/http/settings.hpp>

namespace zq_shell::quick_panel::detail {
namespace {

namespace asio = boost::asio;
namespace contract = zq_daemon_contract;
namespace sc = zq_desktop::shortcuts;

}  // namespace

DaemonShortcutSettingsStore::DaemonShortcutSettingsStore(
    zq_daemon_client::http::DaemonQueryClient client, asio::any_io_executor executor)
    : client_(std::move(client)), executor_(std::move(executor)) {}

zq::Result<sc::ShortcutSettings, std::string> DaemonShortcutSettingsStore::fetch() {
    auto fetched = asio::co_spawn(executor_, zq_daemon_client::http::fetch_daemon_settings(client_),
                                  asio::use_future)
                       .get();
    if (!fetched) return zq::fail(fetched.error().display());
    sc::ShortcutSettings out;
    out.quick_panel_enabled = fetched->quick_panel.enabled;
    out.double_tap_modifier = static_cast<sc::DoubleTapModifier>(
        static_cast<int>(fetched->quick_panel.double_tap_modifier));
    out.keyboard_shortcuts = std::move(fetched->keyboard_shortcuts);
    return out;
}

zq::Status<std::string> DaemonShortcutSettingsStore::save(contract::SettingsPatchDto patch) {
    auto saved =
        asio::co_spawn(executor_,
                       zq_daemon_client::http::update_daemon_settings(client_, std::move(patch)),
                       asio::use_future)
            .get();
    if (!saved) return zq::fail(saved.error().display());
    return zq::ok();
}

zq::Status<std::string> DaemonShortcutSettingsStore::save_keyboard_shortcuts(
    const sc::ShortcutPatch& patch) {
    contract::KeyboardShortcutsPatchDto shortcuts;
    shortcuts.shortcuts.insert(patch.begin(), patch.end());
    contract::SettingsPatchDto dto;
    dto.keyboard_shortcuts = std::move(shortcuts);
    return save(std::move(dto));
}

zq::Status<std::string> DaemonShortcutSettingsStore::save_quick_panel_enabled(bool enabled) {
    contract::SettingsPatchDto dto;
    dto.quick_panel.emplace().enabled = enabled;
    return save(std::move(dto));
}

zq::Status<std::string> DaemonShortcutSettingsStore::save_double_tap_modifier(
    sc::DoubleTapModifier modifier) {
    contract::SettingsPatchDto dto;
    dto.quick_panel.emplace().double_tap_modifier =
        static_cast<contract::QuickPanelDoubleTapModifier>(static_cast<int>(modifier));
    return save(std::move(dto));
}

zq::Status<std::string> DaemonShortcutSettingsStore::save_quick_panel_position(
    zq_desktop::quick_panel::QuickPanelPosition position) {
    contract::SettingsPatchDto dto;
    dto.quick_panel.emplace().position =
        position == zq_desktop::quick_panel::QuickPanelPosition::FollowCursor
            ? contract::QuickPanelPosition::FollowCursor
            : contract::QuickPanelPosition::Center;
    return save(std::move(dto));
}

zq::Result<SettingsDeps, std::string> settings_deps(zq_webview::App& app) {
    SettingsDeps deps{app.state<app::AsyncRuntime>(),
                      app.state<zq_daemon_client::DaemonConnectionState>()};
    if (!deps.runtime) return zq::fail(std::string("AsyncRuntime"));
    if (!deps.connection) return zq::fail(std::string("DaemonConnectionState"));
    return deps;
}

zq::Result<std::unique_ptr<DaemonShortcutSettingsStore>, std::string> open_store(
    const SettingsDeps& deps) {
    auto client = zq_daemon_client::http::DaemonQueryClient::create(deps.connection);
    if (!client) return zq::fail(std::move(client).error());
    return std::make_unique<DaemonShortcutSettingsStore>(std::move(client).value(),
                                                         deps.runtime->executor());
}

sc::ShortcutCommandContext shortcut_context(zq_webview::App& app, sc::ShortcutSettingsStore& store,
                                            CurrentShortcuts& current) {
    return sc::ShortcutCommandContext{store, current, blocking_main_thread_runner(app),
                                      [&app] { return make_quick_panel_registry(app); }};
}

commands::error::CommandError to_command_error(const sc::SettingsCommandError& e) {
    using commands::error::CommandErrorCode;
    return commands::error::CommandError::make(e.code == sc::SettingsErrorCode::Conflict
                                                   ? CommandErrorCode::Conflict
                                                   : CommandErrorCode::InternalError,
                                               e.message);
}

}  // namespace zq_shell::quick_panel::detail
