#pragma once
// The bodies of the start-up, session and navigation commands through which the pages follow the
// daemon's start-up and obtain what they need to talk to it. None writes a log line of its own;
// the command wrapper opens their spans.

#include <boost/asio/awaitable.hpp>
#include <optional>
#include <string>
#include <zq/result.hpp>
#include <zq_daemon_client/connection.hpp>
#include <zq_daemon_contract/startup_status.hpp>
#include <zq_desktop/daemon_probe/bootstrap.hpp>

#include "zq_shell/commands/error.hpp"
#include "zq_shell/commands/startup.hpp"
#include "zq_shell/lifecycle/pending_navigation.hpp"

namespace zq_shell::lifecycle {

using commands::error::CommandError;
using commands::startup::DaemonConnectionPayload;
using commands::startup::DaemonSessionPayload;
using zq_daemon_contract::startup::DaemonStartupStatus;
using zq_desktop::daemon_probe::DaemonBootstrapStatus;

// Where the daemon can be reached; never the bearer token or the process id.
std::optional<DaemonConnectionPayload> get_daemon_connection_info(
    const zq_daemon_client::DaemonConnectionState& state);

// A fresh session token for the page, exchanged over a private client and cached nowhere; null
// while the shell has no connection.
boost::asio::awaitable<zq::Result<std::optional<DaemonSessionPayload>, CommandError>>
get_daemon_session(zq_daemon_client::SharedConnectionState state);

std::optional<commands::startup::DaemonBootstrapFailure> get_daemon_bootstrap_failure(
    const DaemonBootstrapStatus& state);

// The daemon's start-up progress; adopts a daemon that reports itself ready while the shell has no
// connection yet (the bootstrap may have given up on it earlier).
boost::asio::awaitable<zq::Result<std::optional<DaemonStartupStatus>, CommandError>>
get_daemon_startup_status(zq_daemon_client::SharedConnectionState connection,
                          std::shared_ptr<DaemonBootstrapStatus> bootstrap);

std::optional<std::string> take_pending_navigation(PendingNavigation& state);

}  // namespace zq_shell::lifecycle
