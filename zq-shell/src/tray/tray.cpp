#include "tray/tray.hpp"

#include <zq_observability/log.hpp>
#include <zq_webview/context.hpp>

#include "tray/device_sync/device_sync.hpp"

namespace zq_shell::tray {

namespace log = zq_observability::log;
constexpr std::string_view kTarget = "zq_shell::tray";

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Index into the label tables: en-US, zh-CN, zh-TW, ja-JP, ru-RU, pt-BR. Codes are compared byte
// for byte; anything else is English.
size_t locale_index(std::string_view locale) {
    constexpr std::string_view codes[] = {"zh-CN", "zh-TW", "ja-JP", "ru-RU", "pt-BR"};
    for (size_t i = 0; i < std::size(codes); ++i)
        if (locale == codes[i]) return i + 1;
    return 0;
}

constexpr MenuLabels kMenu[] = {
    {"Open", "Settings", "Check for Updates…", "Restart", "Lightweight Mode (Background Sync)",
     "Quit"},
    {"打开", "设置", "检查更新…", "重启", "轻量模式（后台同步）", "退出"},
    {"開啟", "設定", "檢查更新…", "重新啟動", "輕量模式（背景同步）", "結束"},
    {"開く", "設定", "アップデートを確認…", "再起動", "軽量モード（バックグラウンド同期）", "終了"},
    {"Открыть", "Настройки", "Проверить обновления…", "Перезапустить",
     "Лёгкий режим (фоновая синхронизация)", "Выйти"},
    {"Abrir", "Configurações", "Verificar atualizações…", "Reiniciar",
     "Modo Leve (sincronização em segundo plano)", "Sair"},
};

constexpr DeviceSyncLabels kDevices[] = {
    {"Device Sync", "No paired devices", "Devices unavailable"},
    {"设备同步", "暂无已配对设备", "暂时无法读取设备"},
    {"裝置同步", "尚無已配對裝置", "暫時無法讀取裝置"},
    {"デバイスの同期", "ペアリング済みデバイスなし", "デバイスを読み込めません"},
    {"Синхронизация устройств", "Нет сопряжённых устройств", "Устройства недоступны"},
    {"Sincronização de dispositivos", "Nenhum dispositivo pareado", "Dispositivos indisponíveis"},
};

constexpr std::pair<std::string_view, std::string_view> kSync[] = {
    {"Enable Sync", "Disable Sync"},
    {"开启同步", "关闭同步"},
    {"開啟同步", "關閉同步"},
    {"同期をオンにする", "同期をオフにする"},
    {"Включить синхронизацию", "Выключить синхронизацию"},
    {"Ativar sincronização", "Desativar sincronização"},
};

constexpr std::string_view kSyncFailure[] = {
    "Could not change sync. Please try again.",
    "无法更改同步状态，请稍后重试。",
    "無法變更同步狀態，請稍後重試。",
    "同期設定を変更できませんでした。もう一度お試しください。",
    "Не удалось изменить синхронизацию. Повторите попытку позже.",
    "Não foi possível alterar a sincronização. Tente novamente.",
};

}  // namespace

std::string_view sync_failure_text(std::string_view locale) {
    return kSyncFailure[locale_index(locale)];
}

std::string resolve_tray_locale(std::string_view language) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= language.size(); ++i) {
        if (i == language.size() || language[i] == '-' || language[i] == '_') {
            parts.push_back(language.substr(start, i - start));
            start = i + 1;
        }
    }
    const std::string first = lower(parts.front());
    if (first == "zh") {
        for (size_t i = 1; i < parts.size(); ++i) {
            const auto p = lower(parts[i]);
            if (p == "hant" || p == "tw" || p == "hk" || p == "mo") return "zh-TW";
        }
        return "zh-CN";
    }
    if (first == "ja") return "ja-JP";
    if (first == "ru") return "ru-RU";
    if (first == "pt") return "pt-BR";
    return "en-US";
}

MenuLabels tray_menu_labels(std::string_view locale) {
    return kMenu[locale_index(locale)];
}
DeviceSyncLabels device_sync_menu_labels(std::string_view locale) {
    return kDevices[locale_index(locale)];
}
std::string_view sync_toggle_label(std::string_view locale, bool sync_enabled) {
    const auto& pair = kSync[locale_index(locale)];
    return sync_enabled ? pair.second : pair.first;
}

std::vector<zq_webview::MenuEntry> initial_menu(std::string_view locale, bool sync_enabled) {
    using zq_webview::MenuEntry;
    using Kind = MenuEntry::Kind;
    const auto labels = tray_menu_labels(locale);
    const auto devices = device_sync_menu_labels(locale);
    auto item = [](std::string_view id, std::string_view text) {
        return MenuEntry{Kind::Item, std::string(id), std::string(text), true, {}};
    };
    MenuEntry submenu{Kind::Submenu, "tray.devices", std::string(devices.title), true, {}};
    submenu.children.push_back(device_sync::placeholder_entry(locale, true));
    return {
        item("tray.sync", sync_toggle_label(locale, sync_enabled)),
        std::move(submenu),
        MenuEntry{Kind::Separator},
        item("tray.open", labels.open),
        item("tray.settings", labels.settings),
        item("tray.check_update", labels.check_update),
        MenuEntry{Kind::Separator},
        item("tray.restart", labels.restart),
        item("tray.lightweight", labels.lightweight),
        item("tray.quit", labels.quit),
    };
}

zq::Status<std::string> build_system_tray(zq_webview::App& app, TrayState& state,
                                          const std::string& language, bool sync_enabled,
                                          const TraySetup& setup) {
    std::lock_guard lock(state.mutex);
    if (state.record) return zq::ok();
    const auto locale = resolve_tray_locale(language);

    // The device-sync side exists before, and without, the icon.
    auto devices = std::make_shared<device_sync::DeviceSyncMenuState>();
    devices->locale = locale;
    auto requests = std::make_shared<device_sync::DeviceSyncRequests>(setup.executor);
    if (setup.start_device_sync) setup.start_device_sync(devices, requests);

    zq_webview::TraySpec spec;
    spec.id = "zq-tray";
    spec.tooltip = "Morvessa";
    spec.menu = initial_menu(locale, sync_enabled);
    spec.on_menu = setup.on_menu;
    spec.on_activate = setup.on_activate;
    spec.on_host_changed = [](bool registered, const std::string& detail) {
        if (registered)
            log::info(kTarget, "Tray icon registered with the tray host");
        else
            log::warn(kTarget, "Tray icon has no tray host; it is registered when one appears",
                      {{"reason", detail}});
    };
    const auto* context = app.context();
    if (context && !context->default_icon.rgba.empty())
        spec.icon = context->default_icon;
    else
        log::warn(kTarget, "No default window icon available for tray icon");

    zq::Result<std::unique_ptr<zq_webview::TrayIcon>, std::string> icon =
        zq::fail(std::string("no tray factory"));
    try {
        if (setup.factory) icon = setup.factory(std::move(spec));
    } catch (const std::exception& e) {
        log::warn(kTarget,
                  "System tray init panicked during builder.build(); continuing without tray.",
                  {{"error", e.what()}});
        return zq::ok();
    } catch (...) {
        log::warn(kTarget,
                  "System tray init panicked during builder.build(); continuing without tray.",
                  {{"error", "<non-string panic payload>"}});
        return zq::ok();
    }
    if (!icon) return zq::fail(std::move(icon).error());
    log::info(kTarget, "System tray initialized",
              {{"language", locale}, {"sync_enabled", sync_enabled}});
    {
        std::lock_guard devices_lock(devices->mutex);
        devices->menu = icon->get();
    }
    state.record =
        TrayRecord{std::move(icon).value(), locale, devices, requests, sync_enabled, false};
    if (setup.on_built) setup.on_built();
    return zq::ok();
}

zq::Result<bool, std::string> reserve_tray_sync_action(TrayState& state, bool reserve) {
    std::lock_guard lock(state.mutex);
    if (!state.record) return false;
    auto& r = *state.record;
    if (reserve && r.sync_busy) return false;
    auto set = r.icon->set_enabled("tray.sync", !reserve);
    if (!set) return zq::fail(std::move(set).error());
    r.sync_busy = reserve;
    return true;
}

zq::Status<std::string> relabel_sync_item(TrayState& state, bool sync_enabled) {
    std::lock_guard lock(state.mutex);
    if (!state.record) return zq::ok();
    auto& r = *state.record;
    auto set =
        r.icon->set_text("tray.sync", std::string(sync_toggle_label(r.language, sync_enabled)));
    if (!set) return set;
    r.sync_enabled = sync_enabled;
    return zq::ok();
}

zq::Status<std::string> set_tray_language(TrayState& state, std::string_view language) {
    std::lock_guard lock(state.mutex);
    if (!state.record) {
        log::debug(kTarget, "Tray not initialized, skipping language update");
        return zq::ok();
    }
    auto& r = *state.record;
    const auto locale = resolve_tray_locale(language);
    const auto labels = tray_menu_labels(locale);
    const auto devices = device_sync_menu_labels(locale);
    auto fail = [](zq::Status<std::string> failed) {
        log::error(kTarget, "Failed to set tray language", {{"error", failed.error()}});
        return failed;
    };

    if (auto set = r.icon->set_text("tray.open", std::string(labels.open)); !set) return fail(set);
    bool unavailable = true;
    {
        std::lock_guard devices_lock(r.devices->mutex);
        r.devices->locale = locale;
        unavailable = r.devices->unavailable;
    }
    if (auto set = r.icon->set_text("tray.devices", std::string(devices.title)); !set)
        return fail(set);
    // The placeholder is in the submenu only while no device is listed; device items keep their
    // names.
    for (const auto& e : r.icon->menu())
        if (e.id == device_sync::kSubmenuId)
            for (const auto& child : e.children)
                if (child.id == device_sync::kPlaceholderId)
                    if (auto set = r.icon->set_text(
                            child.id,
                            std::string(unavailable ? devices.unavailable : devices.empty));
                        !set)
                        return fail(set);

    const std::pair<const char*, std::string_view> texts[] = {
        {"tray.settings", labels.settings},
        {"tray.check_update", labels.check_update},
        {"tray.restart", labels.restart},
        {"tray.lightweight", labels.lightweight},
        {"tray.quit", labels.quit},
        {"tray.sync", sync_toggle_label(locale, r.sync_enabled)},
    };
    for (const auto& [id, text] : texts)
        if (auto set = r.icon->set_text(id, std::string(text)); !set) return fail(set);
    r.language = locale;
    log::debug(kTarget, std::string("Tray language updated to: ") + locale);
    return zq::ok();
}

}  // namespace zq_shell::tray
