#pragma once
// What the tray's menu items and icon do, the sync switch, and the two application events the
// tray listens to.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <functional>
#include <memory>
#include <string>
#include <zq_daemon_client/connection.hpp>
#include <zq_webview/app.hpp>

#include "tray/tray.hpp"

namespace zq_shell::tray {

// Shows a desktop notification titled "Morvessa" with this body.
using Notifier = std::function<void(const std::string& body)>;
Notifier desktop_notifier();

// The failure notification of the sync switch and device items, in the tray's language.
void notify_sync_failure(TrayState& tray, const Notifier& notify);

// The shell operations the menu reaches.
struct TrayActions {
    std::function<void()> show_main_window;
    std::function<void()> enter_lightweight_mode;
    std::function<void()> request_full_quit;
    std::function<void()> full_restart;  // spawns the restart; returns at once
    std::function<void()> toggle_sync;   // spawns the sync switch; returns at once
    // "tray.check_update": the updater's tray-initiated check (spawned, returns at once). Empty
    // while no updater is wired; the item then only logs.
    std::function<void()> run_tray_update_check;
};

// Main thread.
void handle_tray_menu_event(zq_webview::App& app, TrayState& tray, const TrayActions& actions,
                            const std::string& id, const Notifier& notify);

// "settings://changed": keeps the sync item's label in step with the pages.
void refresh_tray_sync_item(TrayState& tray, const std::string& payload_json);

// The sync switch: reserve the item, flip sync.syncEnabled in the daemon, relabel, tell the pages.
// `on_main` runs menu work on the main thread and waits for it.
using MainThreadRunner = std::function<boost::asio::awaitable<void>(std::function<void()> work)>;
boost::asio::awaitable<void> toggle_sync_from_tray(
    std::shared_ptr<TrayState> tray, zq_daemon_client::SharedConnectionState connection,
    MainThreadRunner on_main, std::function<void()> emit_sync_changed, Notifier notify);

}  // namespace zq_shell::tray
