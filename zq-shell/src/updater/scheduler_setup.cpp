#include "updater/scheduler_setup.hpp"

#include <boost/asio/post.hpp>
#include <zq_observability/log.hpp>
#include <zq_platform/sleep_monitor.hpp>
#include <zq_webview/context.hpp>
#include <zq_webview/main_thread.hpp>

#include "quick_panel/blocking.hpp"
#include "update_scheduler/window.hpp"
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

// The compiled-in facility settings, when set-up has not registered a facility of its own.
std::shared_ptr<const UpdaterFacility> facility_for(zq_webview::App& app) {
    if (auto facility = app.state<UpdaterFacility>()) return facility;
    auto facility = std::make_shared<UpdaterFacility>();
    if (const auto* context = app.context()) {
        if (const auto* plugins = context->plugins.if_object())
            if (const auto* updater = plugins->if_contains("updater");
                updater && updater->is_object())
                if (const auto* key = updater->as_object().if_contains("pubkey");
                    key && key->is_string())
                    facility->config.pubkey = std::string(key->as_string());
    }
    app.manage(facility);
    return app.state<UpdaterFacility>();
}

std::shared_ptr<PendingUpdate> pending_for(zq_webview::App& app) {
    if (auto pending = app.state<PendingUpdate>()) return pending;
    app.manage(std::make_shared<PendingUpdate>());
    return app.state<PendingUpdate>();
}

CheckSource check_source(std::string_view source) {
    if (source == "manual") return CheckSource::Manual;
    if (source == "startup") return CheckSource::Startup;
    if (source == "window_show") return CheckSource::WindowShow;
    return CheckSource::Scheduled;
}

CheckOutcome check_outcome(std::string_view outcome) {
    if (outcome == "available") return CheckOutcome::Available;
    if (outcome == "failed") return CheckOutcome::Failed;
    return CheckOutcome::UpToDate;
}

ActionOutcome action_outcome(std::string_view outcome) {
    if (outcome == "succeeded") return ActionOutcome::Succeeded;
    if (outcome == "failed") return ActionOutcome::Failed;
    if (outcome == "cancelled") return ActionOutcome::Cancelled;
    return ActionOutcome::Started;
}

}  // namespace

AnalyticsEvent analytics_event_of(const UpdateReport& report) {
    if (const auto* check = std::get_if<CheckPerformed>(&report)) {
        UpdateCheckPerformed event;
        event.install_kind = check->install_kind;
        if (check->failure_kind) event.failure_kind = failure_kind_of(*check->failure_kind);
        event.source = check_source(check->source);
        event.outcome = check_outcome(check->outcome);
        return event;
    }
    const auto& action = std::get<ActionInvoked>(report);
    return UpdateActionInvoked{
        action_outcome(action.outcome),
        action.action == "install" ? ActionKind::Install : ActionKind::DownloadBg,
        action.error_kind};
}

UpdaterHooks connected_hooks(zq_webview::App& app, std::shared_ptr<AnalyticsSink> analytics) {
    UpdaterHooks hooks;
    if (analytics)
        hooks.capture = [analytics](UpdateReport report) {
            analytics->capture(analytics_event_of(report));
        };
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
                  "failed to register Windows suspend/resume notification; background update "
                  "checks fall back to cadence-only",
                  {{"error", monitor.error()}});
    } else {
        app.manage(std::make_shared<SleepWakeRegistration>(
            SleepWakeRegistration{std::move(monitor).value()}));
        log::info(kScheduler, "registered Windows suspend/resume notification for update wake");
    }

    IterationParts parts{std::move(settings_client).value(),
                         facility_for(app),
                         pending_for(app),
                         app.context() ? app.context()->version : std::string(),
                         [&app](std::string_view event,
                                const boost::json::value& payload) -> zq::Status<std::string> {
                             app.emit(std::string(event), payload);
                             return zq::ok();
                         },
                         &shell.async->blocking(),
                         [last = app.state<app::LastCheckAt>()](std::uint64_t now) {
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
    inputs.last_check_at = [last = app.state<app::LastCheckAt>()]() -> std::uint64_t {
        return last ? last->unix_secs.load() : 0;
    };
    shell.tasks->spawn(executor, "update_scheduler",
                       [inputs](zq_desktop::task_registry::CancellationToken token) mutable {
                           inputs.token = std::move(token);
                           return run_update_scheduler(std::move(inputs));
                       });
}

}  // namespace zq_shell::updater
