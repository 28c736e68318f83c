#pragma once
// Replacing the running daemon with a fresh one: stop the recorded process, start a new one
// detached and wait until it is ready. Every restart of the process is exclusive: a second one
// that arrives meanwhile fails at once. Changes no shared state; callers decide what to do with the
// new connection.

#include <boost/asio/awaitable.hpp>
#include <string>
#include <zq/result.hpp>
#include <zq_daemon_client/connection.hpp>
#include <zq_daemon_contract/startup_status.hpp>

#include "zq_desktop/daemon_probe/bootstrap.hpp"
#include "zq_desktop/daemon_probe/start_error.hpp"

namespace zq_desktop::daemon_probe {

// Whether a daemon in this start-up state may be restarted: ready, failed as a service, or stopped
// in a failed or interrupted start-up that allows a retry.
bool restart_gate_allows(const zq_daemon_contract::startup::DaemonStartupStatus& status);

inline constexpr auto kRestartExitWaitTimeout = std::chrono::seconds(10);

boost::asio::awaitable<zq::Result<zq_daemon_client::DaemonConnectionInfo, DaemonStartError>>
restart_local_daemon(std::string expected_version, LifecycleOptions options = {});

}  // namespace zq_desktop::daemon_probe
