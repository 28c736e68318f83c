#include "zq_desktop/daemon_probe/bootstrap.hpp"

#include <boost/json/object.hpp>
#include <zq_daemon_contract/startup_status.hpp>

#include "zq_daemon_process/conn_reader.hpp"
#include "zq_daemon_process/diag.hpp"
#include "zq_daemon_process/records.hpp"
#include "zq_desktop/daemon_probe/probe.hpp"
#include "zq_desktop/startup/progress.hpp"

namespace zq_desktop::daemon_probe {
namespace asio = boost::asio;
namespace zdp = zq_daemon_process;
namespace diag = zq_daemon_process::diag;
using HealthKind = HealthProbeOutcome::Kind;

namespace {

constexpr const char* kTarget = "zq_desktop::daemon_probe";
constexpr const char* kRunTarget = "zq_shell::run";

// What the initial health wait ended with.
struct InitialWait {
    std::optional<HealthProbeOutcome> outcome;  // Healthy, Incompatible or NotRunning
    std::optional<DaemonStartError> error;
};

std::uint64_t ms(std::chrono::milliseconds d) {
    return static_cast<std::uint64_t>(d.count());
}

asio::awaitable<InitialWait> initial_health_wait(ProbeHttpClient& client, WaitClock& clock) {
    const auto deadline = clock.now() + kHealthWaitTimeout;
    while (true) {
        auto outcome = co_await probe_daemon_health(client, SHELL_PACKAGE_VERSION);
        if (outcome.kind == HealthKind::Healthy || outcome.kind == HealthKind::Incompatible) {
            co_return InitialWait{outcome, std::nullopt};
        }
        if (outcome.kind == HealthKind::ProbeFailed)
            co_return InitialWait{std::nullopt, outcome.error};
        // Not answering: does the recorded process still live? Then it is still coming up.
        auto owner = resolve_daemon_addr_from_conn();
        if (!owner) {
            co_return InitialWait{std::nullopt,
                                  DaemonStartError::probe(ChainedError::wrap(
                                      "failed to verify daemon connection owner", owner.error()))};
        }
        if (!owner->has_value()) co_return InitialWait{HealthProbeOutcome{}, std::nullopt};
        if (clock.now() >= deadline) {
            co_return InitialWait{
                std::nullopt,
                DaemonStartError::startup_timeout(
                    ms(std::chrono::duration_cast<std::chrono::milliseconds>(kHealthWaitTimeout)))};
        }
        co_await clock.sleep(kProbeInterval);
    }
}

// Terminates the daemon named by "daemon.conn" when the process record cannot tell us.
zq::Status<DaemonStartError> terminate_incompatible_daemon_via_conn() {
    auto conn = zdp::read_daemon_conn();
    if (!conn) {
        return zq::fail(DaemonStartError::incompatible(
            "daemon.conn fallback: failed to read connection file: " + conn.error().message()));
    }
    if (!conn->has_value()) {
        return zq::fail(DaemonStartError::incompatible(
            "incompatible daemon has no PID file and no daemon.conn; cannot identify it"));
    }
    const auto pid = (*conn)->pid;
    if (!zdp::is_daemon_process_alive(pid)) {
        diag::log(diag::Level::Info, kTarget,
                  "daemon.conn-based daemon PID is stale \xE2\x80\x94 skipping terminate",
                  {{"pid", pid}, {"reason", "process is not running"}});
        return zq::ok();
    }
    diag::log(diag::Level::Info, kTarget,
              "found incompatible daemon PID via daemon.conn (PID file missing)", {{"pid", pid}});
    auto stopped = zdp::terminate_process(pid);
    if (!stopped) {
        return zq::fail(DaemonStartError::incompatible(
            "failed to terminate daemon (pid " + std::to_string(pid) +
            ", found via daemon.conn): " + stopped.error()));
    }
    return zq::ok();
}

zq::Status<DaemonStartError> stop_incompatible_daemon() {
    auto first = zdp::read_pid_metadata();
    if (!first) {
        diag::log(diag::Level::Warn, kTarget,
                  "daemon PID file unreadable; trying daemon.conn-based PID lookup",
                  {{"error", first.error().chain()}});
        return terminate_incompatible_daemon_via_conn();
    }
    if (!first->has_value()) {
        diag::log(diag::Level::Warn, kTarget,
                  "daemon PID file missing; trying daemon.conn-based PID lookup");
        return terminate_incompatible_daemon_via_conn();
    }
    auto again = zdp::read_pid_metadata();
    if (!again) {
        return zq::fail(DaemonStartError::incompatible("failed to read daemon pid metadata: " +
                                                       again.error().message()));
    }
    if (!again->has_value()) {
        return zq::fail(DaemonStartError::incompatible(
            "expected incompatible daemon pid metadata was missing"));
    }
    const auto& meta = **again;
    if (!zdp::is_daemon_process_alive(meta.pid)) {
        diag::log(diag::Level::Info, kTarget,
                  "incompatible daemon PID is stale \xE2\x80\x94 skipping terminate",
                  {{"pid", meta.pid}, {"reason", "process is not running"}});
        return zq::ok();
    }
    if (meta.mode == zdp::DaemonMode::InProcess) {
        return zq::fail(DaemonStartError::incompatible(
            "incompatible in-process daemon (pid " + std::to_string(meta.pid) +
            ") belongs to another GUI shell; SIGTERM would tear down that GUI \xE2\x80\x94 quit it "
            "from its tray menu first"));
    }
    auto stopped = zdp::terminate_process(meta.pid);
    if (!stopped) return zq::fail(DaemonStartError::incompatible(stopped.error()));
    return zq::ok();
}

asio::awaitable<zq::Status<DaemonStartError>> replace_incompatible(
    ProbeHttpClient& client, WaitClock& clock, const HealthProbeOutcome& found) {
    using S = zq::Status<DaemonStartError>;
    if (zq_daemon_contract::startup::version_is_newer(found.observed_version,
                                                      SHELL_PACKAGE_VERSION)) {
        diag::log(diag::Level::Error, kTarget,
                  "running daemon is newer than this client; refusing to downgrade it",
                  {{"observed_package_version", found.observed_version.value_or("")},
                   {"expected_package_version", SHELL_PACKAGE_VERSION},
                   {"details", found.details}});
        co_return S(zq::fail(DaemonStartError::refused_newer(found.observed_version.value_or(""),
                                                             SHELL_PACKAGE_VERSION)));
    }
    auto stopped = stop_incompatible_daemon();
    if (!stopped) co_return S(zq::fail(stopped.error()));

    const auto deadline = clock.now() + kExitWaitTimeout;
    while (true) {
        auto outcome = co_await probe_daemon_health(client, SHELL_PACKAGE_VERSION);
        if (outcome.kind == HealthKind::NotRunning) co_return S(zq::ok());
        // A daemon on its way out may take a connection and drop it before answering; that is
        // its exit in progress, not a failed probe, unless it persists past the deadline.
        if (outcome.kind == HealthKind::ProbeFailed && clock.now() >= deadline)
            co_return S(zq::fail(*outcome.error));
        if (clock.now() >= deadline) {
            co_return S(zq::fail(DaemonStartError::incompatible(
                "incompatible daemon did not exit within " + std::to_string(ms(kExitWaitTimeout)) +
                "ms after replacement attempt: " + found.details)));
        }
        co_await clock.sleep(kProbeInterval);
    }
}

ChainedError spawn_error_chain(const zdp::SpawnError& error) {
    ChainedError outer(error.display());
    if (error.error.cause() != nullptr) outer = outer.with_cause(*error.error.cause());
    return outer;
}

asio::awaitable<zq::Status<DaemonStartError>> spawn_detached_daemon(ProbeHttpClient& client,
                                                                    const LifecycleOptions& options,
                                                                    DaemonLaunchKind& launch_kind) {
    using S = zq::Status<DaemonStartError>;
    auto spawned = zdp::spawn_daemon(std::nullopt, options.search);
    if (!spawned) {
        co_return S(zq::fail(DaemonStartError::spawn(ChainedError::wrap(
            "detached daemon spawn failed", spawn_error_chain(spawned.error())))));
    }
    set_daemon_launch_kind(launch_kind, DaemonLaunchKind::kSpawned);
    co_return co_await startup::progress::wait_for_daemon_startup(
        client, SHELL_PACKAGE_VERSION, kHealthWaitTimeout, kProbeInterval, options.clock);
}

asio::awaitable<zq::Status<DaemonStartError>> run_bootstrap(
    const zq_daemon_client::SharedConnectionState& connection, DaemonLaunchKind& launch_kind,
    DaemonBootstrapStatus& status, const LifecycleOptions& options) {
    using S = zq::Status<DaemonStartError>;
    auto built = build_probe_http_client();
    if (!built) {
        co_return S(zq::fail(DaemonStartError::client(
            ChainedError::wrap("failed to build daemon probe client", built.error()))));
    }
    ProbeHttpClient& client = **built;
    WaitClock& clock = *options.clock;

    auto initial = co_await initial_health_wait(client, clock);
    if (initial.error) co_return S(zq::fail(*initial.error));
    const HealthProbeOutcome& outcome = *initial.outcome;
    if (outcome.kind == HealthKind::Healthy) {
        set_daemon_launch_kind(launch_kind, DaemonLaunchKind::kAlreadyRunning);
    } else {
        if (outcome.kind == HealthKind::Incompatible) {
            auto replaced = co_await replace_incompatible(client, clock, outcome);
            if (!replaced) co_return replaced;
        }
        auto started = co_await spawn_detached_daemon(client, options, launch_kind);
        if (!started) co_return started;
    }

    // Publish: the launch kind is final before the connection appears, and the connection
    // appears before the failure record is cleared.
    auto info = load_connection_info();
    if (!info) co_return S(zq::fail(info.error()));
    connection->set(std::move(*info));
    clear_bootstrap_failure(status);
    co_return S(zq::ok());
}

}  // namespace

void set_daemon_launch_kind(DaemonLaunchKind& cell, std::uint8_t value) {
    cell.set(value);
}

bool is_cold_launch(const DaemonLaunchKind& cell) {
    return cell.get() == DaemonLaunchKind::kSpawned;
}

const char* to_string(DaemonBootstrapFailureKind kind) {
    return kind == DaemonBootstrapFailureKind::VersionTooOld ? "versionTooOld" : "unavailable";
}

boost::json::value to_json(const DaemonBootstrapFailure& failure) {
    boost::json::object out;
    out["kind"] = to_string(failure.kind);
    out["detail"] = failure.detail;
    out["observedVersion"] = failure.observed_version
                                 ? boost::json::value(*failure.observed_version)
                                 : boost::json::value(nullptr);
    out["expectedVersion"] = failure.expected_version
                                 ? boost::json::value(*failure.expected_version)
                                 : boost::json::value(nullptr);
    return out;
}

DaemonBootstrapFailure failure_from_error(const DaemonStartError& error) {
    DaemonBootstrapFailure failure;
    failure.detail = error.display();
    if (error.kind == DaemonStartError::Kind::RefusedNewerDaemon) {
        failure.kind = DaemonBootstrapFailureKind::VersionTooOld;
        failure.observed_version = error.observed;
        failure.expected_version = error.expected;
    }
    return failure;
}

void clear_bootstrap_failure(DaemonBootstrapStatus& status) {
    status.clear();
}

zq::Result<zq_daemon_client::DaemonConnectionInfo, DaemonStartError> load_connection_info() {
    auto info = zq_daemon_client::load_daemon_connection_info(zdp::daemon_conn_reader());
    if (!info) {
        return zq::fail(DaemonStartError::connection_info(zdp::from_client_error(info.error())));
    }
    return std::move(*info);
}

asio::awaitable<void> bootstrap_daemon_in_process(
    zq_daemon_client::SharedConnectionState connection,
    std::shared_ptr<DaemonLaunchKind> launch_kind, std::shared_ptr<DaemonBootstrapStatus> status,
    LifecycleOptions options) {
    if (!options.clock) options.clock = steady_wait_clock();
    auto result = co_await run_bootstrap(connection, *launch_kind, *status, options);
    if (result) co_return;
    const DaemonStartError& error = result.error();
    diag::log(diag::Level::Error, kRunTarget, "Daemon startup/probe failed during shell bootstrap",
              {{"error", error.display()}, {"error_chain", error.debug()}});
    status->record(failure_from_error(error));
}

}  // namespace zq_desktop::daemon_probe
