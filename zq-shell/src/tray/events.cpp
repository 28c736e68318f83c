#include "tray/events.hpp"

#include <boost/json.hpp>
#include <zq_daemon_client/http/settings.hpp>
#include <zq_json/document.hpp>
#include <zq_observability/log.hpp>
#include <zq_webview/notify.hpp>

#include "lifecycle/pending_navigation.hpp"
#include "tray/device_sync/device_sync.hpp"

namespace zq_shell::tray {

namespace asio = boost::asio;
namespace json = boost::json;
namespace log = zq_observability::log;
constexpr std::string_view kTarget = "zq_shell::tray";

Notifier desktop_notifier() {
    return [](const std::string& body) { (void)zq_webview::show_notification("Morvessa", body); };
}

void notify_sync_failure(TrayState& tray, const Notifier& notify) {
    std::string locale = "en-US";
    {
        std::lock_guard lock(tray.mutex);
        if (tray.record) locale = tray.record->language;
    }
    if (notify) notify(std::string(sync_failure_text(locale)));
}

void handle_tray_menu_event(zq_webview::App& app, TrayState& tray, const TrayActions& actions,
                            const std::string& id, const Notifier& notify) {
    auto call = [](const std::function<void()>& fn) {
        if (fn) fn();
    };
    if (id == "tray.sync") {
        call(actions.toggle_sync);
    } else if (id == "tray.open") {
        call(actions.show_main_window);
    } else if (id == "tray.settings") {
        if (auto pending = app.state<lifecycle::PendingNavigation>()) pending->set("/settings");
        call(actions.show_main_window);
        app.emit("ui://navigate", json::value("/settings"));
    } else if (id == "tray.check_update") {
        if (actions.run_tray_update_check)
            actions.run_tray_update_check();
        else
            log::info(kTarget, "Tray update check requested, but no updater is wired");
    } else if (id == "tray.restart") {
        call(actions.full_restart);
    } else if (id == "tray.lightweight") {
        call(actions.enter_lightweight_mode);
    } else if (id == "tray.quit") {
        call(actions.request_full_quit);
    } else if (id.starts_with(device_sync::kItemPrefix)) {
        std::shared_ptr<device_sync::DeviceSyncMenuState> devices;
        std::shared_ptr<device_sync::DeviceSyncRequests> requests;
        {
            std::lock_guard lock(tray.mutex);
            if (!tray.record) return;
            devices = tray.record->devices;
            requests = tray.record->requests;
        }
        device_sync::handle_device_item(tray, *devices, *requests,
                                        id.substr(device_sync::kItemPrefix.size()),
                                        [&] { notify_sync_failure(tray, notify); });
    }
}

namespace {

// The object's member `key`, refusing a duplicated one.
zq::Result<const json::value*, std::string> member(const zq_json::Document& doc,
                                                   const json::value& object, std::string_view key,
                                                   std::string_view pointer) {
    if (!object.is_object()) return zq::fail(std::string(pointer) + ": expected an object");
    for (const auto& repeated : doc.repeated)
        if (repeated == std::string(pointer) + "/" + std::string(key))
            return zq::fail("duplicate field `" + std::string(key) + "`");
    const auto* found = object.as_object().if_contains(key);
    if (!found) return zq::fail("missing field `" + std::string(key) + "`");
    return found;
}

zq::Result<bool, std::string> read_sync_enabled(const std::string& payload_json) {
    auto payload = zq_json::parse_document(payload_json);
    if (!payload) return zq::fail(std::move(payload).error());
    auto setting_json = member(*payload, payload->root, "settingJson", "");
    if (!setting_json) return zq::fail(std::move(setting_json).error());
    if (!(*setting_json)->is_string())
        return zq::fail(std::string("settingJson: expected a string"));
    auto settings = zq_json::parse_document(std::string((*setting_json)->as_string()));
    if (!settings) return zq::fail(std::move(settings).error());
    auto sync = member(*settings, settings->root, "sync", "");
    if (!sync) return zq::fail(std::move(sync).error());
    auto enabled = member(*settings, **sync, "syncEnabled", "/sync");
    if (!enabled) return zq::fail(std::move(enabled).error());
    if (!(*enabled)->is_bool()) return zq::fail(std::string("syncEnabled: expected a boolean"));
    return (*enabled)->as_bool();
}

}  // namespace

void refresh_tray_sync_item(TrayState& tray, const std::string& payload_json) {
    auto enabled = read_sync_enabled(payload_json);
    zq::Status<std::string> done = enabled ? relabel_sync_item(tray, *enabled)
                                           : zq::Status<std::string>(zq::fail(enabled.error()));
    if (!done) log::warn(kTarget, "Failed to refresh tray sync state", {{"error", done.error()}});
}

asio::awaitable<void> toggle_sync_from_tray(std::shared_ptr<TrayState> tray,
                                            zq_daemon_client::SharedConnectionState connection,
                                            MainThreadRunner on_main,
                                            std::function<void()> emit_sync_changed,
                                            Notifier notify) {
    auto span = log::span("tray.toggle_sync");
    zq::Result<bool, std::string> reserved = false;
    co_await on_main([&] { reserved = reserve_tray_sync_action(*tray, true); });
    if (!reserved) {
        log::warn(kTarget, "Failed to reserve tray sync action", {{"error", reserved.error()}});
        co_return;
    }
    if (!*reserved) co_return;

    auto toggle = [&]() -> asio::awaitable<zq::Status<std::string>> {
        auto client = zq_daemon_client::DaemonQueryClient::create(connection);
        if (!client) co_return zq::fail(std::move(client).error());
        auto settings = co_await zq_daemon_client::http::fetch_daemon_settings(*client);
        if (!settings) co_return zq::fail(settings.error().display());
        const bool wanted = !settings->sync.sync_enabled;
        zq_daemon_contract::SettingsPatchDto patch;
        patch.sync.emplace().sync_enabled = wanted;
        auto saved = co_await zq_daemon_client::http::update_daemon_settings(*client, patch);
        if (!saved) co_return zq::fail(saved.error().display());
        if (!saved->success) co_return zq::fail(std::string("Sync settings update was rejected"));
        zq::Status<std::string> relabelled = zq::ok();
        co_await on_main([&] { relabelled = relabel_sync_item(*tray, wanted); });
        if (!relabelled) co_return relabelled;
        if (emit_sync_changed) emit_sync_changed();
        log::info(kTarget, "Tray sync switch saved", {{"sync_enabled", wanted}});
        co_return zq::ok();
    };
    auto toggled = co_await toggle();

    zq::Result<bool, std::string> released = false;
    co_await on_main([&] { released = reserve_tray_sync_action(*tray, false); });
    if (!released)
        log::warn(kTarget, "Failed to restore tray sync action", {{"error", released.error()}});

    if (!toggled) {
        log::warn(kTarget, "Failed to toggle sync from tray",
                  {{"error", toggled.error()}, {"error_kind", "sync_toggle_failed"}});
        notify_sync_failure(*tray, notify);
    }
}

}  // namespace zq_shell::tray
