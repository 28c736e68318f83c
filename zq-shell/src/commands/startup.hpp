#pragma once
// What the pages ask about the daemon while it starts: connection, session, failure, progress.

#include <cstdint>
#include <optional>
#include <string>

#include "zq_shell/commands/spec_helpers.hpp"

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
