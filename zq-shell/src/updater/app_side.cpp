#include "updater/app_side.hpp"

#include <zq_daemon_client/connection.hpp>
#include <zq_daemon_client/http/settings.hpp>
#include <zq_observability/log.hpp>
#include <zq_webview/context.hpp>

#include "app/async_runtime.hpp"
#include "quick_panel/blocking.hpp"

namespace zq_shell::updater {

namespace log = zq_observability::log;

std::string app_version(const zq_webview::App& app) {
    if (const auto* context = app.context(); context && !context->version.empty())
        return context->version;
    return "0.0.0";
}

std::shared_ptr<const UpdaterFacility> facility_of(const zq_webview::App& app) {
    if (auto facility = app.state<UpdaterFacility>()) return facility;
    auto facility = std::make_shared<UpdaterFacility>();
    if (const auto* context = app.context(); context && context->plugins.is_object()) {
        const auto* updater = context->plugins.get_object().if_contains("updater");
        if (updater && updater->is_object())
            if (const auto* key = updater->get_object().if_contains("pubkey");
                key && key->is_string())
                facility->config.pubkey = std::string(key->get_string());
    }
    return facility;
}

namespace {
// A coroutine of its own, taking what it needs by value: a capturing lambda coroutine would
// read its captures through a lambda object that may be gone by the time it resumes.
boost::asio::awaitable<void> on_pool(std::shared_ptr<app::AsyncRuntime> runtime,
                                     std::function<void()> fn) {
    co_await quick_panel::detail::run_blocking(runtime->blocking(), fn);
}
}  // namespace

BlockingRunner blocking_runner(zq_webview::App& app) {
    auto runtime = app.state<app::AsyncRuntime>();
    if (!runtime) return {};
    return [runtime](std::function<void()> fn) { return on_pool(runtime, std::move(fn)); };
}

EmitToAll emit_to_all(zq_webview::App& app) {
    return [&app](std::string_view event,
                  const boost::json::value& payload) -> zq::Status<std::string> {
        app.emit(std::string(event), payload);
        return zq::ok();
    };
}

void emit_update_progress(zq_webview::App& app, const DownloadEvent& event) {
    app.emit(std::string(UPDATE_PROGRESS_EVENT), download_event_json(event));
}

boost::asio::awaitable<zq::Result<UpdateChannel, std::string>> channel_from_daemon_settings(
    zq_webview::App& app, std::string_view version, bool warn_on_fetch_failure) {
    using R = zq::Result<UpdateChannel, std::string>;
    auto connection = app.state<zq_daemon_client::DaemonConnectionState>();
    if (!connection) co_return R(channel_from_version(version));
    auto client = zq_daemon_client::DaemonQueryClient::create(connection);
    if (!client) co_return R(zq::fail(std::move(client).error()));
    auto settings = co_await zq_daemon_client::http::fetch_daemon_settings(*client);
    if (!settings) {
        if (warn_on_fetch_failure)
            log::warn("updater",
                      "failed to load settings; falling back to version-detected channel",
                      {{"error", settings.error().display()}});
        co_return R(channel_from_version(version));
    }
    std::optional<UpdateChannel> setting;
    if (settings->general.update_channel)
        setting = static_cast<UpdateChannel>(*settings->general.update_channel);
    co_return R(resolve_update_channel(setting, version));
}

UpdaterHooks hooks_of(const zq_webview::App& app) {
    if (auto hooks = app.state<UpdaterHooks>()) return *hooks;
    return {};
}

void capture(const zq_webview::App& app, AnalyticsEvent event) {
    if (auto hooks = app.state<UpdaterHooks>(); hooks && hooks->capture)
        hooks->capture(std::move(event));
}

void record_check_time(const zq_webview::App& app) {
    if (auto last = app.state<LastCheckAt>()) last->unix_secs.store(now_unix_secs());
}

zq::Result<bool, std::string> found_release(
    const zq::Result<std::optional<commands::updater::UpdateMetadata>, std::string>& result) {
    if (!result) return zq::fail(result.error());
    return result->has_value();
}

}  // namespace zq_shell::updater
