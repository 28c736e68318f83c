#pragma once
// The daemon's start-up progress, read from its loopback start-up interface, and the readiness wait
// for a freshly started daemon, whose deadline rolls forward while the daemon reports progress.

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <zq/result.hpp>

#include "zq_daemon_contract/startup_status.hpp"
#include "zq_desktop/daemon_probe/probe_client.hpp"
#include "zq_desktop/daemon_probe/start_error.hpp"
#include "zq_desktop/daemon_probe/wait_clock.hpp"

namespace zq_desktop::startup::progress {

using daemon_probe::ChainedError;
using daemon_probe::DaemonStartError;
using daemon_probe::ProbeHttpClient;
using daemon_probe::WaitClock;

using zq_daemon_contract::startup::DaemonStartupStatus;

// Failed: `service_failed`, or the state "failed" or "interrupted". Every other status says the
// daemon is still starting (or ready).
bool reports_failure(const DaemonStartupStatus& status);

// None when no start-up status is available (no record, a stale one, or nobody answering).
boost::asio::awaitable<zq::Result<std::optional<DaemonStartupStatus>, ChainedError>>
fetch_daemon_startup_status(ProbeHttpClient& client);
// The same, except that a daemon which took the request and never answered is an error (of kind
// HttpTimeout): for diagnostics, where a hung daemon must not look like one that is not there.
boost::asio::awaitable<zq::Result<std::optional<DaemonStartupStatus>, ChainedError>>
fetch_daemon_startup_status_or_timeout(ProbeHttpClient& client);

// Connect, time-out and body-read failures of the HTTP client, and I/O errors of the kinds a
// daemon in the middle of starting produces.
bool is_transient(const ChainedError& error);

boost::asio::awaitable<zq::Status<DaemonStartError>> wait_for_daemon_startup(
    ProbeHttpClient& client, std::string expected_version, std::chrono::milliseconds timeout,
    std::chrono::milliseconds interval, std::shared_ptr<WaitClock> clock = nullptr);

}  // namespace zq_desktop::startup::progress
