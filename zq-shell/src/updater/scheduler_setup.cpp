#include "updater/scheduler_setup.hpp"

#include <boost/asio/post.hpp>
#include <zq_observability/log.hpp>
#include <zq_platform/sleep_monitor.hpp>
#include <zq_webview/main_thread.hpp>

#include "quick_panel/blocking.hpp"
#include "update_scheduler/window.hpp"
#include "updater/app_side.hpp"
#include "updater/install_kind.hpp"
#include "updater/scheduler.hpp"

namespace zq_shell::updater {

namespace log = zq_observability::log;
namespace asio = boost::asio;

namespace {

constexpr std::string_view kRun = "zq_shell::run";
constexpr std::string_view kScheduler = "update_scheduler";

// Keeps the resume registration for the life of the process.
struct SleepWakeRegistration {
    std::unique_ptr<zq_platform::SleepMonitor> monitor;
};

}  // namespace

UpdaterHooks connected_hooks(zq_webview::App& app, std::shared_ptr<AnalyticsSink> analytics) {
    UpdaterHooks hooks;
    if (analytics)
        hooks.capture = [analytics](AnalyticsEvent event) { analytics->capture(std::move(event)); };
    // The gate is registered once its stores are loaded, after set-up: it is looked up per call.
    hooks.notify_if_new_version = [&app](std::string version, UpdateChannel channel,
                                         InstallKind kind, bool manual) -> asio::awaitable<bool> {
        auto context = app.state<NotifyContext>();
        if (!context) co_return false;
        co_return co_await notify_if_new_version(std::move(context), std::move(version), channel,
                                                 kind, manual);
    };
    return hooks;
}

std::shared_ptr<NotifyContext> install_notify_context(app::Shell& shell) {
    auto stores = load_notify_stores(shell.runtime->app_data_root());
    zq_webview::App* app = shell.app;
    auto context = std::make_shared<NotifyContext>(
        std::move(stores),
        [app]() -> asio::awaitable<zq::Status<std::string>> {
            if (!app) co_return zq::fail(std::string("no application to open a window in"));
            co_return co_await update_scheduler::open_or_focus_updater_window(*app);
        },
        shell.runtime->analytics_sink());
    if (!shell.app) return context;
    shell.app->manage(context);
    return shell.app->state<NotifyContext>();
}

void start_update_scheduler(app::Shell& shell, std::shared_ptr<NotifyContext> notify) {
    auto settings_client = zq_daemon_client::DaemonQueryClient::create(shell.connection);
    auto setup_client = settings_client
                            ? zq_daemon_client::DaemonQueryClient::create(shell.connection)
                            : zq::fail(settings_client.error());
    if (!settings_client || !setup_client) {
        log::warn(kRun, "Failed to initialize update scheduler clients",
                  {{"error", settings_client ? setup_client.error() : settings_client.error()},
                   {"error_kind", "daemon_client_build_failed"},
                   {"retryable", false}});
        return;
    }
    if (!shell.app || !notify) return;
    zq_webview::App& app = *shell.app;
    auto executor = shell.async->executor();

    auto wake = make_wake_channel(executor);
    auto monitor = zq_platform::watch_logind_sleep([wake](zq_platform::SleepTransition t) {
        power_resume_callback(wake.get(), t == zq_platform::SleepTransition::Resumed
                                              ? kPowerResumeSuspend
                                              : kPowerSuspend);
    });
    if (!monitor) {
        log::warn(kScheduler,
                  "failed to register suspend/resume notification; background update "
                  "checks fall back to cadence-only",
                  {{"error", monitor.error()}});
    } else {
        app.manage(std::make_shared<SleepWakeRegistration>(
            SleepWakeRegistration{std::move(monitor).value()}));
        log::info(kScheduler, "registered suspend/resume notification for update wake");
    }

    // Set-up registered the facility, the pending update and the last check time before it
    // started the backend.
    IterationParts parts{std::move(settings_client).value(),
                         facility_of(app),
                         app.state<PendingUpdate>(),
                         app_version(app),
                         emit_to_all(app),
                         &shell.async->blocking(),
                         [last = app.state<LastCheckAt>()](std::uint64_t now) {
                             if (last) last->unix_secs.store(now);
                         },
                         notify};

    SchedulerInputs inputs;
    inputs.detect_install_kind =
        [async = shell.async]() -> asio::awaitable<zq::Result<InstallKind, std::string>> {
        auto detect = [] { return detect_install_kind(); };
        try {
            co_return co_await quick_panel::detail::run_blocking(async->blocking(), detect);
        } catch (const std::exception& e) {
            co_return zq::fail(std::string(e.what()));
        }
    };
    inputs.setup = std::make_shared<DaemonSetupStateProvider>(std::move(setup_client).value());
    inputs.run_iteration = [parts](InstallKind kind) {
        return run_scheduler_iteration(iteration_inputs(parts, kind));
    };
    inputs.wake = wake;
    inputs.last_check_at = [last = app.state<LastCheckAt>()]() -> std::uint64_t {
        return last ? last->unix_secs.load() : 0;
    };
    shell.tasks->spawn(executor, "update_scheduler",
                       [inputs](zq_desktop::task_registry::CancellationToken token) mutable {
                           inputs.token = std::move(token);
                           return run_update_scheduler(std::move(inputs));
                       });
}

}  // namespace zq_shell::updater
