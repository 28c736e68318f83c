#pragma once
// The daemon's settings as the shortcut and quick panel commands read and save them. The calls
// block their (blocking-pool) thread while the daemon client runs on the asynchronous runtime.

#include <boost/asio/any_io_executor.hpp>
#include <zq_daemon_client/http/query.hpp>
#include <zq_daemon_contract/settings.hpp>
#include <zq_daemon_contract/settings_patch.hpp>
#include <zq_desktop/shortcuts/settings_update.hpp>

namespace zq_shell::quick_panel::detail {

zq_desktop::shortcuts::ShortcutKeyDto from_contract(const zq_daemon_contract::ShortcutKeyDto& key);
zq_daemon_contract::ShortcutKeyDto to_contract(const zq_desktop::shortcuts::ShortcutKeyDto& key);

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

}  // namespace zq_shell::quick_panel::detail
