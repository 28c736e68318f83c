#include "updater/tray_check.hpp"

#include <zq_daemon_client/connection.hpp>
#include <zq_observability/log.hpp>

#include "runtime.hpp"
#include "updater/app_side.hpp"
#include "updater/notify_gate.hpp"

namespace zq_shell::updater {

namespace log = zq_observability::log;

namespace {

// The daemon's channel setting; the version's own channel when there is no daemon to ask.
boost::asio::awaitable<UpdateChannel> tray_channel(zq_webview::App& app,
                                                   const std::string& version) {
    auto chosen = co_await channel_from_daemon_settings(app, version, true);
    if (chosen) co_return *chosen;
    log::warn("zq_shell::commands::updater",
              "Failed to build settings client for tray update check",
              {{"error", chosen.error()},
               {"error_kind", "daemon_client_build_failed"},
               {"retryable", false}});
    co_return channel_from_version(version);
}

}  // namespace

boost::asio::awaitable<void> run_tray_update_check(zq_webview::App& app) {
    if (!app.state<ShellAppRuntime>()) {
        log::warn("updater", "ShellAppRuntime not mounted; aborting tray-initiated update check");
        co_return;
    }
    auto pending = app.state<PendingUpdate>();
    if (!pending) {
        log::warn("updater", "PendingUpdate not mounted; aborting tray-initiated update check");
        co_return;
    }
    const auto version = app_version(app);
    const auto channel = co_await tray_channel(app, version);
    log::info("updater", "running tray-initiated update check");

    auto facility = facility_of(app);
    zq::Result<std::optional<commands::updater::UpdateMetadata>, std::string> result =
        zq::fail(std::string());
    InstallKind kind = InstallKind::Unknown;
    auto check = [&] {
        result = do_check_for_update(*facility, *pending, channel, version, emit_to_all(app));
        record_check_time(app);
        kind = facility->install_kind();
    };
    if (auto blocking = blocking_runner(app))
        co_await blocking(check);
    else
        check();

    if (result && *result) {
        auto hooks = hooks_of(app);
        if (!app.state<NotifyContext>() || !hooks.notify_if_new_version) {
            log::warn("updater",
                      "NotifyContext not mounted; tray check found update but cannot dedup/notify");
        } else {
            co_await hooks.notify_if_new_version((*result)->version, channel, kind, true);
        }
    }
    capture(app, check_performed(kind, CheckSource::Manual, found_release(result)));
}

}  // namespace zq_shell::updater
