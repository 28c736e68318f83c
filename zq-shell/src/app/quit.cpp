#include "app/quit.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <zq_daemon_process/process.hpp>
#include <zq_daemon_process/records.hpp>
#include <zq_desktop/task_registry/task_registry.hpp>
#include <zq_observability/log.hpp>
#include <zq_webview/notify.hpp>

namespace zq_shell::lightweight {

namespace log = zq_observability::log;
constexpr std::string_view kTarget = "zq_shell::lightweight";

namespace {
std::shared_ptr<QuitIntent> intent(zq_webview::App& app) {
    auto quit = app.state<QuitIntent>();
    if (!quit) {
        app.manage(std::make_shared<QuitIntent>());
        quit = app.state<QuitIntent>();
    }
    return quit;
}
}  // namespace

void request_full_quit(zq_webview::App& app) {
    intent(app)->full_quit = true;
    log::info(kTarget, "full quit requested — connected daemon will be stopped");
    app.request_exit(0);
}

void show_lightweight_notification(zq_webview::App&) {
    auto shown = zq_webview::show_notification(
        "Morvessa",
        "Morvessa 仍在后台运行，点应用图标可重新打开窗口。\nStill running in the background — open "
        "it from the app icon to show the window again.");
    if (shown)
        log::info(kTarget, "lightweight-mode discoverability notification shown");
    else
        log::warn(kTarget, "failed to show lightweight-mode notification",
                  {{"error", shown.error()}});
}

void enter_lightweight_mode(zq_webview::App& app) {
    show_lightweight_notification(app);
    log::info(kTarget, "entering lightweight mode — GUI exiting, daemon stays running");
    (void)intent(app);
    app.request_exit(0);
}

bool stop_local_daemon() {
    namespace proc = zq_daemon_process;
    auto record = proc::read_pid_metadata();
    if (!record) {
        log::warn(kTarget, "full-quit: failed to read daemon pid metadata; leaving daemon running",
                  {{"error", log::ErrorText{record.error().message()}}});
        return false;
    }
    if (!*record) return false;
    const auto& meta = **record;
    if (!proc::is_daemon_process_alive(meta.pid)) {
        log::info(kTarget, "full-quit: daemon PID is stale — nothing to stop",
                  {{"pid", meta.pid}, {"reason", "process is not running"}});
        return false;
    }
    if (meta.mode == proc::DaemonMode::InProcess) {
        log::info(kTarget,
                  "full-quit: daemon is a legacy in-process GUI worker — refusing to signal",
                  {{"pid", meta.pid}});
        return false;
    }
    auto stopped = proc::terminate_process(meta.pid);
    if (!stopped) {
        log::warn(kTarget, "full-quit: failed to terminate daemon",
                  {{"pid", meta.pid}, {"error", stopped.error()}});
        return false;
    }
    log::info(kTarget, "full-quit: sent SIGTERM to local daemon",
              {{"pid", meta.pid}, {"origin", proc::to_string(meta.spawned_by)}});
    return true;
}

void install_run_event_handlers(zq_webview::Handlers& handlers,
                                std::shared_ptr<RunEventContext> context) {
    handlers.exit_requested = [context](zq_webview::App& app, zq_webview::ExitRequested& request) {
        if (context->quick_panel_launch) {
            context->logging.reset();  // flushes the log file
            const int code = request.code.value_or(1);
            if (context->exit_now)
                context->exit_now(code);
            else
                std::_Exit(code);
            return;
        }
        if (!request.code && context->tray_present && context->tray_present()) {
            log::info(kTarget, "Last window destroyed; staying resident in tray");
            request.prevent_exit();
            return;
        }
        if (request.code)
            log::info(kTarget, "App exit requested, cancelling all tracked tasks",
                      {{"code", *request.code}});
        else
            log::info(kTarget, "App exit requested, cancelling all tracked tasks");
        if (context->tasks) context->tasks->cancel_all();
        auto quit = intent(app);
        if (request.code && !quit->full_quit) quit->keep_daemon = true;
    };
    handlers.exit = [context](zq_webview::App& app, const zq_webview::Exit&) {
        if (context->quick_panel_launch) return;
        log::info(kTarget, "Application exiting");
        if (context->tasks) context->tasks->cancel_all();
        if (context->stop_double_tap_monitor) context->stop_double_tap_monitor();
        if (!intent(app)->keep_daemon) {
            const bool stopped = context->stop_daemon ? context->stop_daemon() : false;
            log::info(kTarget, "full quit: local daemon stop attempt complete",
                      {{"stopped", stopped}});
        }
        context->logging.reset();
    };
}

boost::asio::awaitable<void> listen_for_ctrl_c(zq_webview::App& app) {
    auto executor = co_await boost::asio::this_coro::executor;
    boost::system::error_code ec;
    boost::asio::signal_set signals(executor);
    signals.add(SIGINT, ec);
    if (!ec) signals.add(SIGTERM, ec);
    if (ec) {
        log::warn(kTarget, "failed to listen for Ctrl-C; daemon may orphan on console close",
                  {{"error", log::ErrorText{ec.message()}}});
        co_return;
    }
    auto [wait_error, signal] =
        co_await signals.async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
    if (wait_error) co_return;  // the runtime is stopping
    log::info(kTarget, "received Ctrl-C");
    log::info(kTarget, "terminate signal received; requesting full quit (stops daemon too)");
    request_full_quit(app);
}

}  // namespace zq_shell::lightweight
