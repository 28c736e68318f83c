#pragma once
// The daemon's settings as the shortcut and quick panel commands read and save them. The calls
// block their (blocking-pool) thread while the daemon client runs on the asynchronous runtime.

#include <boost/asio/any_io_executor.hpp>
#include <memory>
#include <zq_daemon_client/connection.hpp>
#include <zq_daemon_client/http/query.hpp>
#include <zq_daemon_contract/settings.hpp>
#include <zq_daemon_contract/settings_patch.hpp>
#include <zq_desktop/shortcuts/settings_update.hpp>
#include <zq_webview/app.hpp>

#include "app/async_runtime.hpp"
#include "quick_panel/quick_panel.hpp"
#include "zq_shell/commands/error.hpp"

namespace zq_shell::quick_panel::detail {

class DaemonShortcutSettingsStore : public zq_desktop::shortcuts::ShortcutSettingsStore {
  public:
    DaemonShortcutSettingsStore(zq_daemon_client::http::DaemonQueryClient client,
                                boost::asio::any_io_executor executor);

    zq::Result<zq_desktop::shortcuts::ShortcutSettings, std::string> fetch() override;
    zq::Status<std::string> save_keyboard_shortcuts(
        const zq_desktop::shortcuts::ShortcutPatch& patch) override;
    zq::Status<std::string> save_quick_panel_enabled(bool enabled) override;
    zq::Status<std::string> save_double_tap_modifier(
        zq_desktop::shortcuts::DoubleTapModifier modifier) override;
    zq::Status<std::string> save_quick_panel_position(
        zq_desktop::quick_panel::QuickPanelPosition position) override;

  private:
    zq::Status<std::string> save(zq_daemon_contract::SettingsPatchDto patch);

    zq_daemon_client::http::DaemonQueryClient client_;
    boost::asio::any_io_executor executor_;
};

// ---- What the settings commands (the quick panel's and the keyboard shortcuts') share.

// The states every settings command needs besides its own arguments.
struct SettingsDeps {
    std::shared_ptr<app::AsyncRuntime> runtime;
    std::shared_ptr<zq_daemon_client::DaemonConnectionState> connection;
};
// The deps, or the type name of the one that is not managed.
zq::Result<SettingsDeps, std::string> settings_deps(zq_webview::App& app);

// A store over a fresh daemon client, as each settings command builds its own.
zq::Result<std::unique_ptr<DaemonShortcutSettingsStore>, std::string> open_store(
    const SettingsDeps& deps);

// The shortcut operations' view of this application: its main thread and its panel's registry.
zq_desktop::shortcuts::ShortcutCommandContext shortcut_context(
    zq_webview::App& app, zq_desktop::shortcuts::ShortcutSettingsStore& store,
    CurrentShortcuts& current);

// Conflict stays Conflict; every other failure is an internal error.
commands::error::CommandError to_command_error(
    const zq_desktop::shortcuts::SettingsCommandError& error);

}  // namespace zq_shell::quick_panel::detail
