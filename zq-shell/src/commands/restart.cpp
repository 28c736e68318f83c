#include "commands/restart.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <zq_daemon_process/diag.hpp>
#include <zq_desktop/daemon_probe/probe.hpp>
#include <zq_desktop/daemon_probe/restart.hpp>
#include <zq_desktop/daemon_recovery/requests.hpp>

namespace zq_shell::commands::restart {
namespace asio = boost::asio;
namespace diag = zq_daemon_process::diag;
namespace probe = zq_desktop::daemon_probe;

namespace {

constexpr const char* kTarget = "zq_shell::commands::restart";

asio::awaitable<void> pause(std::chrono::milliseconds d) {
    asio::steady_timer timer(co_await asio::this_coro::executor, d);
    co_await timer.async_wait(asio::use_awaitable);
}

void announce_shutdown(LifecycleShell& shell, const char* warning) {
    auto sent = shell.emit_to_all(FRONTEND_SHUTDOWN_EVENT, nullptr);
    if (!sent) {
        diag::log(diag::Level::Warn, kTarget, warning,
                  {{"error", sent.error()}, {"event", FRONTEND_SHUTDOWN_EVENT}});
    }
}

}  // namespace

asio::awaitable<zq::Status<error::CommandError>> restart_daemon(
    LifecycleShell& shell, zq_daemon_client::SharedConnectionState connection,
    std::shared_ptr<probe::DaemonBootstrapStatus> bootstrap, probe::LifecycleOptions options) {
    using S = zq::Status<error::CommandError>;
    announce_shutdown(shell, "failed to disconnect frontend before daemon restart");
    co_await pause(SHUTDOWN_FRONTEND_GRACE_MS);

    auto restarted =
        co_await probe::restart_local_daemon(probe::SHELL_PACKAGE_VERSION, std::move(options));
    if (!restarted) {
        // The pages closed their socket already; they learn of the failure from this reply.
        co_return S(zq::fail(error::internal_command_error("daemon restart failed")));
    }
    connection->set(std::move(*restarted));
    if (bootstrap) probe::clear_bootstrap_failure(*bootstrap);
    diag::log(diag::Level::Info, kTarget, "daemon restarted and connection state refreshed");
    auto sent = shell.emit_to_all(DAEMON_CONNECTION_CHANGED_EVENT, nullptr);
    if (!sent) {
        diag::log(diag::Level::Warn, kTarget,
                  "failed to notify frontend about daemon connection change",
                  {{"error", sent.error()}, {"event", DAEMON_CONNECTION_CHANGED_EVENT}});
    }
    // Runs on after the reply; not tracked, so exit neither waits for it nor cancels it.
    asio::co_spawn(co_await asio::this_coro::executor,
                   zq_desktop::daemon_recovery::recover_after_daemon_restart(connection),
                   asio::detached);
    co_return S(zq::ok());
}

asio::awaitable<zq::Status<std::string>> perform_app_restart(LifecycleShell& shell) {
    diag::log(diag::Level::Info, kTarget, "restarting app for settings change");
    announce_shutdown(shell,
                      "failed to emit shutdown hint to frontend before restart; daemon graceful "
                      "shutdown will fall back to heartbeat-driven WS disconnect");
    co_await pause(SHUTDOWN_FRONTEND_GRACE_MS);
    auto restarted = co_await shell.restart_application();
    if (!restarted) {
        diag::log(diag::Level::Error, kTarget, "app restart failed",
                  {{"error", restarted.error()}});
        // The announcement closed the pages' daemon sockets, yet this process runs on.
        auto sent = shell.emit_to_all(DAEMON_CONNECTION_CHANGED_EVENT, nullptr);
        if (!sent) {
            diag::log(diag::Level::Warn, kTarget,
                      "failed to tell the frontend to reconnect after a failed app restart",
                      {{"error", sent.error()}, {"event", DAEMON_CONNECTION_CHANGED_EVENT}});
        }
        co_return restarted;
    }
    // The process is on its way out: this call never completes and no reply is sent.
    asio::steady_timer forever(co_await asio::this_coro::executor,
                               asio::steady_timer::time_point::max());
    for (;;) {
        boost::system::error_code ec;
        co_await forever.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        if (ec) co_await pause(std::chrono::hours(1));
    }
}

asio::awaitable<zq::Status<std::string>> full_restart(LifecycleShell& shell,
                                                      probe::LifecycleOptions options) {
    diag::log(diag::Level::Info, kTarget, "full restart: restarting daemon before GUI");
    auto restarted =
        co_await probe::restart_local_daemon(probe::SHELL_PACKAGE_VERSION, std::move(options));
    if (restarted) {
        diag::log(diag::Level::Info, kTarget,
                  "full restart: daemon restarted, proceeding to GUI restart");
    } else {
        diag::log(
            diag::Level::Warn, kTarget,
            "full restart: daemon restart failed; restarting GUI anyway \xE2\x80\x94 the new GUI "
            "bootstrap will retry spawn/recovery",
            {{"error", restarted.error().display()}});
    }
    co_return co_await perform_app_restart(shell);
}

// ---- The commands

namespace {

asio::awaitable<CommandOutcome> restart_app_body(CommandCall& call) {
    auto shell = lifecycle::lifecycle_shell_for(call.app());
    auto restarted = co_await perform_app_restart(*shell);
    if (!restarted)
        co_return CommandOutcome::failure(
            error::command_error_to_json(error::internal_command_error("app restart failed")));
    co_return CommandOutcome::success(nullptr);
}

asio::awaitable<CommandOutcome> restart_daemon_body(CommandCall& call) {
    auto connection = call.state<zq_daemon_client::DaemonConnectionState>();
    auto bootstrap = call.state<probe::DaemonBootstrapStatus>();
    if (!connection || !bootstrap)
        co_return CommandOutcome::failure(
            error::command_error_to_json(error::internal_command_error("daemon restart failed")));
    auto shell = lifecycle::lifecycle_shell_for(call.app());
    auto restarted = co_await restart_daemon(*shell, connection, bootstrap);
    if (!restarted)
        co_return CommandOutcome::failure(error::command_error_to_json(restarted.error()));
    co_return CommandOutcome::success(nullptr);
}

}  // namespace

CommandSpec restart_app_command() {
    return command("restart_app", " Restarts the shell; the daemon keeps running.", {},
                   returns<void>(ErrorShape::CommandError), "command.restart.restart_app",
                   restart_app_body);
}
CommandSpec restart_daemon_command() {
    return command("restart_daemon", " Restarts the local daemon.", {},
                   returns<void>(ErrorShape::CommandError), "command.restart.restart_daemon",
                   restart_daemon_body);
}

}  // namespace zq_shell::commands::restart
