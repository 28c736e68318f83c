#pragma once
// Restarting the daemon, the shell, or both, and what follows a daemon restart: the commands
// `restart_app` and `restart_daemon`,
// and the tray's full restart.

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <memory>
#include <zq/result.hpp>
#include <zq_daemon_client/connection.hpp>
#include <zq_desktop/daemon_probe/bootstrap.hpp>

#include "commands/spec_helpers.hpp"
#include "lifecycle/shell_link.hpp"

namespace zq_shell::commands::restart {

using lifecycle::LifecycleShell;

inline constexpr const char* FRONTEND_SHUTDOWN_EVENT = "app://shutting-down";
inline constexpr const char* DAEMON_CONNECTION_CHANGED_EVENT = "app://daemon-connection-changed";
// Lets the pages' WebSocket close frame cross the loopback connection before anything stops.
inline constexpr std::chrono::milliseconds SHUTDOWN_FRONTEND_GRACE_MS{100};

// `restart_daemon`: announce, restart the daemon, switch the shell to it, start the recovery.
// Every failure is the same reply: InternalError "daemon restart failed".
boost::asio::awaitable<zq::Status<error::CommandError>> restart_daemon(
    LifecycleShell& shell, zq_daemon_client::SharedConnectionState connection,
    std::shared_ptr<zq_desktop::daemon_probe::DaemonBootstrapStatus> bootstrap,
    zq_desktop::daemon_probe::LifecycleOptions options = {});

// `restart_app` and the end of a full restart: announce, wait, restart the process. Completes
// only when no new process could be started (its reason is logged and the pages are told to
// reconnect): on success the process ends and no reply is sent.
boost::asio::awaitable<zq::Status<std::string>> perform_app_restart(LifecycleShell& shell);

// The tray's Restart: the daemon first, then the shell whatever the daemon restart gave.
boost::asio::awaitable<zq::Status<std::string>> full_restart(
    LifecycleShell& shell, zq_desktop::daemon_probe::LifecycleOptions options = {});

CommandSpec restart_app_command();
CommandSpec restart_daemon_command();

}  // namespace zq_shell::commands::restart
