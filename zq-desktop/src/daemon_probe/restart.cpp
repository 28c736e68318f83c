#include "zq_desktop/daemon_probe/restart.hpp"

#include <atomic>
#include <zq_daemon_contract/startup_status.hpp>

#include "zq_daemon_process/diag.hpp"
#include "zq_daemon_process/records.hpp"
#include "zq_desktop/startup/progress.hpp"

namespace zq_desktop::daemon_probe {
namespace asio = boost::asio;
namespace zdp = zq_daemon_process;
namespace diag = zq_daemon_process::diag;
namespace progress = startup::progress;
using zq_daemon_client::DaemonConnectionInfo;
using zq_daemon_contract::startup::StartupStateDto;

namespace {

constexpr const char* kTarget = "zq_desktop::daemon_probe";

// The process-wide restart permit: one holder at a time, taken without waiting.
std::atomic<bool> restart_permit_taken{false};

class RestartPermit {
  public:
    static std::optional<RestartPermit> try_acquire() {
        bool expected = false;
        if (!restart_permit_taken.compare_exchange_strong(expected, true)) return std::nullopt;
        return RestartPermit();
    }
    RestartPermit(RestartPermit&& other) noexcept : held_(other.held_) { other.held_ = false; }
    RestartPermit& operator=(RestartPermit&&) = delete;
    ~RestartPermit() {
        if (held_) restart_permit_taken.store(false);
    }

  private:
    RestartPermit() = default;
    bool held_ = true;
};

ChainedError spawn_error_chain(const zdp::SpawnError& error) {
    ChainedError outer(error.display());
    if (error.error.cause() != nullptr) outer = outer.with_cause(*error.error.cause());
    return outer;
}

}  // namespace

bool restart_gate_allows(const progress::DaemonStartupStatus& status) {
    if (status.service_ready || status.service_failed) return true;
    auto state = status.progress.state;
    return (state == StartupStateDto::Failed || state == StartupStateDto::Interrupted) &&
           status.progress.allowed_actions.retry;
}

asio::awaitable<zq::Result<DaemonConnectionInfo, DaemonStartError>> restart_local_daemon(
    std::string expected_version, LifecycleOptions options) {
    using R = zq::Result<DaemonConnectionInfo, DaemonStartError>;
    auto permit = RestartPermit::try_acquire();
    if (!permit) {
        co_return R(
            zq::fail(DaemonStartError::probe(ChainedError("daemon restart already in progress"))));
    }
    if (!options.clock) options.clock = steady_wait_clock();
    WaitClock& clock = *options.clock;

    auto built = build_probe_http_client();
    if (!built) {
        co_return R(zq::fail(
            DaemonStartError::client(ChainedError("failed to build probe client for daemon restart")
                                         .with_cause(built.error()))));
    }
    ProbeHttpClient& client = **built;

    // Some start-up stages (a data upgrade) must not be interrupted.
    auto status = co_await progress::fetch_daemon_startup_status(client);
    if (!status) co_return R(zq::fail(DaemonStartError::probe(status.error())));
    if (status->has_value() && !restart_gate_allows(**status)) {
        co_return R(zq::fail(DaemonStartError::probe(
            ChainedError("startup cannot be restarted in its current state"))));
    }

    auto meta = zdp::read_pid_metadata();
    if (!meta) {
        co_return R(zq::fail(DaemonStartError::probe(
            ChainedError("failed to read daemon PID metadata").with_cause(meta.error()))));
    }
    if (!meta->has_value()) {
        diag::log(diag::Level::Info, kTarget,
                  "restart_local_daemon: no PID file \xE2\x80\x94 nothing to stop, spawning fresh "
                  "daemon");
    } else if (const auto pid = (*meta)->pid; !zdp::is_daemon_process_alive(pid)) {
        diag::log(diag::Level::Info, kTarget,
                  "restart_local_daemon: PID is stale, spawning fresh daemon", {{"pid", pid}});
    } else if ((*meta)->mode == zdp::DaemonMode::InProcess) {
        co_return R(zq::fail(
            DaemonStartError::incompatible("cannot restart in-process daemon (pid " +
                                           std::to_string(pid) + "); quit the hosting GUI first")));
    } else {
        diag::log(diag::Level::Info, kTarget, "restart_local_daemon: sending SIGTERM",
                  {{"pid", pid}});
        auto stopped = zdp::terminate_process(pid);
        if (!stopped) {
            diag::log(diag::Level::Warn, kTarget, "SIGTERM failed, proceeding to spawn",
                      {{"pid", pid}, {"error", stopped.error()}});
        }
        const auto deadline = clock.now() + kRestartExitWaitTimeout;
        while (true) {
            if (!zdp::is_daemon_process_alive(pid)) {
                diag::log(diag::Level::Info, kTarget,
                          "restart_local_daemon: old daemon process exited", {{"pid", pid}});
                break;
            }
            if (clock.now() >= deadline) {
                diag::log(diag::Level::Warn, kTarget,
                          "restart_local_daemon: old daemon did not exit within timeout; spawning "
                          "anyway (new daemon will evict it via the instance lock)",
                          {{"pid", pid}});
                break;
            }
            co_await clock.sleep(kProbeInterval);
        }
    }

    diag::log(diag::Level::Info, kTarget, "restart_local_daemon: spawning new daemon");
    auto spawned = zdp::spawn_daemon(std::nullopt, options.search);
    if (!spawned) {
        co_return R(zq::fail(
            DaemonStartError::spawn(ChainedError("restart_local_daemon: failed to spawn new daemon")
                                        .with_cause(spawn_error_chain(spawned.error())))));
    }

    auto ready = co_await progress::wait_for_daemon_startup(
        client, expected_version, kHealthWaitTimeout, kProbeInterval, options.clock);
    if (!ready) co_return R(zq::fail(ready.error()));

    auto info = load_connection_info();
    if (!info) co_return R(zq::fail(info.error()));
    diag::log(diag::Level::Info, kTarget, "restart_local_daemon: daemon restarted successfully");
    co_return R(std::move(*info));
}

}  // namespace zq_desktop::daemon_probe
