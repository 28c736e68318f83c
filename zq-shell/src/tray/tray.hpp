#pragma once
// The tray icon and its menu, labelled in one of six locales.

#include <array>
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
    bool sync_enabled = false;
    bool sync_busy = false;
    bool devices_unavailable = true;
};

struct TrayState {
    std::mutex mutex;
    std::optional<TrayRecord> record;

    // A built tray whose host is still there.
    bool present() {
        std::lock_guard lock(mutex);
        return record.has_value();
    }
};

using TrayFactory = std::function<zq::Result<std::unique_ptr<zq_webview::TrayIcon>, std::string>(
    zq_webview::TraySpec)>;

// Builds the icon and menu once and fills `state`. Errors are for the caller to log; an icon that
// cannot be built because no tray host exists leaves the state empty.
zq::Status<std::string> build_system_tray(zq_webview::App& app, TrayState& state,
                                          const std::string& language, bool sync_enabled,
                                          const TrayFactory& factory,
                                          std::function<void(const std::string&)> on_menu);

// The menu as the tray shows it at start-up.
std::vector<zq_webview::MenuEntry> initial_menu(std::string_view locale, bool sync_enabled);

// Relabels every item for a new language (the pages call this when the user picks one).
zq::Status<std::string> set_tray_language(TrayState& state, std::string_view language);

zq::Status<std::string> relabel_sync_item(TrayState& state, bool sync_enabled);

}  // namespace zq_shell::tray
