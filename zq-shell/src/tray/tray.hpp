#pragma once
// The tray icon and its menu, labelled in one of six locales.

#include <array>
#include <boost/asio/any_io_executor.hpp>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <zq/result.hpp>
#include <zq_webview/app.hpp>
#include <zq_webview/tray.hpp>

namespace zq_shell::tray {

namespace device_sync {
struct DeviceSyncMenuState;
class DeviceSyncRequests;
}  // namespace device_sync

// One of "en-US", "zh-CN", "zh-TW", "ja-JP", "ru-RU", "pt-BR".
std::string resolve_tray_locale(std::string_view language);

struct MenuLabels {
    std::string_view open, settings, check_update, restart, lightweight, quit;
};
struct DeviceSyncLabels {
    std::string_view title, empty, unavailable;
};
MenuLabels tray_menu_labels(std::string_view locale);
DeviceSyncLabels device_sync_menu_labels(std::string_view locale);
std::string_view sync_toggle_label(std::string_view locale, bool sync_enabled);

struct TrayRecord {
    std::unique_ptr<zq_webview::TrayIcon> icon;
    std::string language;
    std::shared_ptr<device_sync::DeviceSyncMenuState> devices;
    std::shared_ptr<device_sync::DeviceSyncRequests> requests;
    bool sync_enabled = false;
    bool sync_busy = false;
};

struct TrayState {
    std::mutex mutex;
    std::optional<TrayRecord> record;

    // A built tray that a tray host shows now: a panel that went away takes the way back to the
    // app with it, and one that came later brings it.
    bool present() {
        std::lock_guard lock(mutex);
        return record && record->icon && record->icon->registered();
    }
};

using TrayFactory = std::function<zq::Result<std::unique_ptr<zq_webview::TrayIcon>, std::string>(
    zq_webview::TraySpec)>;

struct TraySetup {
    TrayFactory factory;
    std::function<void(const std::string&)> on_menu;
    std::function<void()> on_activate;
    // Where the device-sync requests are delivered (the runtime's executor).
    boost::asio::any_io_executor executor;
    // Registers the "devices://sync-changed" listener and starts the device-sync task; runs before
    // the icon is built, so both exist without a tray too.
    std::function<void(std::shared_ptr<device_sync::DeviceSyncMenuState>,
                       std::shared_ptr<device_sync::DeviceSyncRequests>)>
        start_device_sync;
    // Registers the "settings://changed" listener once the tray exists.
    std::function<void()> on_built;
};

// Builds the icon and menu once and fills `state`. Errors are for the caller to log; an icon whose
// building throws leaves the state empty and the set-up successful.
zq::Status<std::string> build_system_tray(zq_webview::App& app, TrayState& state,
                                          const std::string& language, bool sync_enabled,
                                          const TraySetup& setup);

// The menu as the tray shows it at start-up.
std::vector<zq_webview::MenuEntry> initial_menu(std::string_view locale, bool sync_enabled);

// Relabels every item for a new language (the pages call this when the user picks one).
zq::Status<std::string> set_tray_language(TrayState& state, std::string_view language);

zq::Status<std::string> relabel_sync_item(TrayState& state, bool sync_enabled);

// Claims (or releases) the sync item for one toggle: taken is false when there is no tray or a
// toggle already holds it. Menu work: main thread.
zq::Result<bool, std::string> reserve_tray_sync_action(TrayState& state, bool reserve);

// The sync failure notification's body in a tray locale.
std::string_view sync_failure_text(std::string_view locale);

}  // namespace zq_shell::tray
