#include "zq_desktop/startup/actions.hpp"

#include "zq_daemon_process/diag.hpp"
#include "zq_desktop/daemon_probe/probe_client.hpp"
#include "zq_desktop/daemon_recovery/requests.hpp"
#include "zq_desktop/startup/daemon_calls.hpp"
#include "zq_desktop/startup/progress.hpp"

namespace zq_desktop::startup::actions {
namespace asio = boost::asio;
namespace diag = zq_daemon_process::diag;
using zq_daemon_client::DaemonQueryClient;

namespace {

constexpr const char* kTarget = "zq_desktop::startup::actions";
constexpr const char* kRunTarget = "zq_shell::run";

void note(diag::Level level, std::string message, boost::json::object fields = {}) {
    diag::log(level, kTarget, std::move(message), std::move(fields), kSpan);
}

void log_client_build_failure(const char* message, const std::string& error) {
    note(diag::Level::Warn, message,
         {{"error", error}, {"error_kind", "daemon_client_build_failed"}, {"retryable", false}});
}

std::uint64_t whole_seconds(std::chrono::milliseconds d) {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(d).count());
}

std::shared_ptr<WaitClock> or_steady(std::shared_ptr<WaitClock> clock) {
    return clock ? clock : daemon_probe::steady_wait_clock();
}

}  // namespace

asio::awaitable<bool> wait_for_daemon_connection(SharedConnectionState connection,
                                                 std::chrono::milliseconds timeout,
                                                 std::chrono::milliseconds interval,
                                                 std::shared_ptr<WaitClock> clock) {
    clock = or_steady(std::move(clock));
    auto deadline = clock->now() + timeout;
    auto probe = daemon_probe::build_probe_http_client();
    while (true) {
        if (connection->connection_info()) co_return true;
        if (probe) {
            auto status = co_await progress::fetch_daemon_startup_status(**probe);
            if (status && status->has_value()) {
                if (progress::reports_failure(**status)) co_return false;
                deadline = clock->now() + timeout;
            }
        }
        if (clock->now() >= deadline) co_return false;
        co_await clock->sleep(interval);
    }
}

asio::awaitable<bool> wait_for_encryption_session(SharedConnectionState connection,
                                                  std::chrono::milliseconds timeout,
                                                  std::chrono::milliseconds interval,
                                                  std::shared_ptr<WaitClock> clock) {
    clock = or_steady(std::move(clock));
    auto client = DaemonQueryClient::create(std::move(connection));
    if (!client) {
        log_client_build_failure("failed to build local daemon encryption-state client",
                                 client.error());
        co_return false;
    }
    const auto deadline = clock->now() + timeout;
    while (true) {
        auto state = co_await fetch_encryption_state(*client);
        if (!state) {
            note(diag::Level::Warn,
                 "failed to query encryption state while waiting to restore; will retry",
                 {{"error", state.error()}});
        } else if (state->session_ready) {
            co_return true;
        } else if (!state->initialized) {
            note(diag::Level::Info,
                 "encryption store not initialized; skipping startup restore wait");
            co_return false;
        }
        if (clock->now() >= deadline) co_return false;
        co_await clock->sleep(interval);
    }
}

asio::awaitable<void> restore_last_clipboard_entry(SharedConnectionState connection) {
    auto search = DaemonQueryClient::create(connection);
    if (!search) {
        log_client_build_failure("failed to build local daemon search client", search.error());
        co_return;
    }
    auto clipboard = DaemonQueryClient::create(connection);
    if (!clipboard) {
        log_client_build_failure("failed to build local daemon clipboard client",
                                 clipboard.error());
        co_return;
    }
    // The entry is chosen before the capture, so the capture never becomes what is restored.
    auto newest = co_await newest_entry_id(*search);
    if (!newest) {
        note(diag::Level::Warn, "failed to list clipboard entries for startup restore",
             {{"error", newest.error()}});
        co_return;
    }
    if (!newest->has_value()) {
        note(diag::Level::Info, "no clipboard history entry to restore");
        co_return;
    }
    const std::string entry_id = **newest;
    auto captured = co_await capture_current_clipboard(*clipboard);
    if (!captured) {
        note(diag::Level::Warn,
             "failed to preserve current clipboard content before startup restore",
             {{"error", captured.error()}});
    }
    auto restored = co_await restore_clipboard_entry(*clipboard, entry_id);
    if (!restored) {
        note(diag::Level::Warn, "failed to restore most recent clipboard entry",
             {{"error", restored.error()}});
    } else {
        note(diag::Level::Info, "restored most recent clipboard entry to the OS clipboard");
    }
}

asio::awaitable<void> restore_step(SharedConnectionState connection,
                                   std::chrono::milliseconds interval,
                                   std::shared_ptr<WaitClock> clock) {
    bool ready = co_await wait_for_encryption_session(connection, kEncryptionSessionTimeout,
                                                      interval, clock);
    if (!ready) {
        note(diag::Level::Warn,
             "encryption session not ready in time; skipping startup restore of the most recent "
             "clipboard entry",
             {{"timeout_secs", whole_seconds(kEncryptionSessionTimeout)}});
        co_return;
    }
    co_await restore_last_clipboard_entry(std::move(connection));
}

asio::awaitable<ColdLaunchOutcome> run_cold_launch_actions(
    std::chrono::milliseconds timeout, std::chrono::milliseconds interval,
    SharedConnectionState connection, std::shared_ptr<DaemonLaunchKind> launch_kind,
    std::shared_ptr<WaitClock> clock) {
    clock = or_steady(std::move(clock));
    if (!co_await wait_for_daemon_connection(connection, timeout, interval, clock)) {
        note(diag::Level::Warn,
             "daemon connection not ready in time; skipping cold-launch startup actions",
             {{"timeout_secs", whole_seconds(timeout)}});
        co_return ColdLaunchOutcome::Skipped;
    }
    auto client = DaemonQueryClient::create(connection);
    if (!client) {
        log_client_build_failure("failed to build local daemon settings client", client.error());
        co_return ColdLaunchOutcome::Skipped;
    }
    auto settings = co_await fetch_startup_settings(*client);
    if (!settings) {
        note(diag::Level::Warn,
             "failed to load settings; skipping auto-unlock/restore/background-only handoff",
             {{"error", settings.error()}});
        co_return ColdLaunchOutcome::Skipped;
    }
    const bool lightweight = settings->startup_mode == "lightweight";
    const bool restore = settings->restore_last_entry_on_startup;

    // Read only now: the bootstrap stores the launch kind before it publishes the connection.
    if (!daemon_probe::is_cold_launch(*launch_kind)) {
        note(diag::Level::Info,
             "daemon already running (reopen); skipping cold-start recovery and restore");
        co_return lightweight ? ColdLaunchOutcome::LightweightReopen : ColdLaunchOutcome::Normal;
    }
    co_await daemon_recovery::recover_after_cold_launch(connection, kSpan);
    if (restore) co_await restore_step(connection, interval, clock);
    co_return lightweight ? ColdLaunchOutcome::LightweightColdStart : ColdLaunchOutcome::Normal;
}

asio::awaitable<void> cold_launch_startup_task(std::shared_ptr<ShellActions> shell,
                                               SharedConnectionState connection,
                                               std::shared_ptr<DaemonLaunchKind> launch_kind,
                                               std::shared_ptr<WaitClock> clock) {
    auto outcome = co_await run_cold_launch_actions(
        std::chrono::duration_cast<std::chrono::milliseconds>(kConnectionWaitTimeout),
        kPollInterval, std::move(connection), std::move(launch_kind), std::move(clock));
    switch (outcome) {
        case ColdLaunchOutcome::LightweightColdStart:
            diag::log(diag::Level::Info, kRunTarget,
                      "[Startup] Lightweight cold start: daemon ready, entering Lightweight Mode "
                      "(GUI exits, daemon stays running)");
            shell->enter_lightweight_mode();
            break;
        case ColdLaunchOutcome::LightweightReopen:
            diag::log(
                diag::Level::Info, kRunTarget,
                "[Startup] Lightweight reopen: daemon already running, showing the main window");
            shell->show_main_window();
            break;
        case ColdLaunchOutcome::Normal:
        case ColdLaunchOutcome::Skipped:
            break;
    }
}

}  // namespace zq_desktop::startup::actions
