#include "zq_shell/commands/startup.hpp"

#include <zq_daemon_contract/startup_status.hpp>

// The bodies are the daemon bootstrap's to fill; it also adds the shared states (`state`:
// DaemonConnectionState / DaemonBootstrapStatus / PendingNavigation, `connection` and `bootstrap`
// for the start-up status).
namespace zq_shell::commands::startup {
namespace {

using zq_daemon_contract::startup::DaemonStartupStatus;

boost::asio::awaitable<CommandOutcome> get_daemon_connection_info(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> get_daemon_session(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> get_daemon_bootstrap_failure(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> get_daemon_startup_status(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> take_pending_navigation(CommandCall& call) {
    return not_available(call);
}

}  // namespace

CommandSpec get_daemon_connection_info_command() {
    return command("get_daemon_connection_info",
                   " How the pages reach the daemon, or null while it is not known.", {},
                   returns<std::optional<DaemonConnectionPayload>>(ErrorShape::CommandError),
                   "command.startup.get_daemon_connection_info", get_daemon_connection_info);
}
CommandSpec get_daemon_session_command() {
    return command("get_daemon_session",
                   " A fresh session token for the pages, or null without a daemon.", {},
                   returns<std::optional<DaemonSessionPayload>>(ErrorShape::CommandError),
                   "command.startup.get_daemon_session", get_daemon_session);
}
CommandSpec get_daemon_bootstrap_failure_command() {
    return command("get_daemon_bootstrap_failure", " Why the daemon could not be started, or null.",
                   {}, returns<std::optional<DaemonBootstrapFailure>>(ErrorShape::CommandError),
                   "command.startup.get_daemon_bootstrap_failure", get_daemon_bootstrap_failure);
}
CommandSpec get_daemon_startup_status_command() {
    return command("get_daemon_startup_status", " The daemon's start-up progress, or null.", {},
                   returns<std::optional<DaemonStartupStatus>>(ErrorShape::CommandError),
                   "command.startup.get_daemon_startup_status", get_daemon_startup_status);
}
CommandSpec take_pending_navigation_command() {
    return command("take_pending_navigation",
                   " Takes the route the tray asked the main window to open.", {},
                   returns<std::optional<std::string>>(ErrorShape::CommandError),
                   "command.startup.take_pending_navigation", take_pending_navigation);
}

}  // namespace zq_shell::commands::startup
