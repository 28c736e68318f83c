#pragma once
// What the pages ask about the daemon while it starts: connection, session, failure, progress, and
// the route a native surface left for the main window. None writes a log line of its own; the
// command wrapper opens their spans.

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <zq/result.hpp>
#include <zq_daemon_client/connection.hpp>
#include <zq_daemon_contract/startup_status.hpp>
#include <zq_desktop/daemon_probe/bootstrap.hpp>

#include "commands/spec_helpers.hpp"
#include "lifecycle/pending_navigation.hpp"

namespace zq_shell::commands::startup {

enum class DaemonBootstrapFailureKind { VersionTooOld, Unavailable };
BOOST_DESCRIBE_ENUM(DaemonBootstrapFailureKind, VersionTooOld, Unavailable)

struct DaemonBootstrapFailure {
    DaemonBootstrapFailureKind kind = DaemonBootstrapFailureKind::Unavailable;
    std::string detail;
    std::optional<std::string> observed_version;
    std::optional<std::string> expected_version;
};
BOOST_DESCRIBE_STRUCT(DaemonBootstrapFailure, (),
                      (kind, detail, observed_version, expected_version))

struct DaemonConnectionPayload {
    std::string base_url;
    std::string ws_url;
};
BOOST_DESCRIBE_STRUCT(DaemonConnectionPayload, (), (base_url, ws_url))

struct DaemonSessionPayload {
    std::string session_token;
    std::uint64_t expires_in_secs = 0;
    std::uint64_t refresh_at_secs = 0;
};
BOOST_DESCRIBE_STRUCT(DaemonSessionPayload, (), (session_token, expires_in_secs, refresh_at_secs))

using zq_daemon_contract::startup::DaemonStartupStatus;
using zq_desktop::daemon_probe::DaemonBootstrapStatus;

// Where the daemon can be reached; never the bearer token or the process id.
std::optional<DaemonConnectionPayload> get_daemon_connection_info(
    const zq_daemon_client::DaemonConnectionState& state);

// A fresh session token for the page, exchanged over a private client and cached nowhere; null
// while the shell has no connection.
boost::asio::awaitable<zq::Result<std::optional<DaemonSessionPayload>, error::CommandError>>
get_daemon_session(zq_daemon_client::SharedConnectionState state);

std::optional<DaemonBootstrapFailure> get_daemon_bootstrap_failure(
    const DaemonBootstrapStatus& state);

// The daemon's start-up progress; adopts a daemon that reports itself ready while the shell has no
// connection yet (the bootstrap may have given up on it earlier).
boost::asio::awaitable<zq::Result<std::optional<DaemonStartupStatus>, error::CommandError>>
get_daemon_startup_status(zq_daemon_client::SharedConnectionState connection,
                          std::shared_ptr<DaemonBootstrapStatus> bootstrap);

std::optional<std::string> take_pending_navigation(lifecycle::PendingNavigation& state);

CommandSpec get_daemon_connection_info_command();
CommandSpec get_daemon_session_command();
CommandSpec get_daemon_bootstrap_failure_command();
CommandSpec get_daemon_startup_status_command();
CommandSpec take_pending_navigation_command();

}  // namespace zq_shell::commands::startup

ZQ_SHELL_DESCRIBED(zq_shell::commands::startup::DaemonBootstrapFailureKind,
                   "DaemonBootstrapFailureKind", "zq_shell::commands::startup",
                   zq_json::Rename::CamelCase)
ZQ_SHELL_DESCRIBED(zq_shell::commands::startup::DaemonBootstrapFailure, "DaemonBootstrapFailure",
                   "zq_shell::commands::startup", zq_json::Rename::CamelCase)
ZQ_SHELL_DESCRIBED(zq_shell::commands::startup::DaemonConnectionPayload, "DaemonConnectionPayload",
                   "zq_shell::commands::startup", zq_json::Rename::CamelCase)
ZQ_SHELL_DESCRIBED(zq_shell::commands::startup::DaemonSessionPayload, "DaemonSessionPayload",
                   "zq_shell::commands::startup", zq_json::Rename::CamelCase)
