#include "zq_shell/commands/startup.hpp"

#include <zq_daemon_contract/startup_status.hpp>
#include <zq_json/write.hpp>

#include "zq_shell/lifecycle/pending_navigation.hpp"
#include "zq_shell/lifecycle/startup_commands.hpp"

namespace zq_shell::commands::startup {
namespace {

using zq_daemon_client::DaemonConnectionState;
using zq_daemon_contract::startup::DaemonStartupStatus;
using zq_desktop::daemon_probe::DaemonBootstrapStatus;

CommandOutcome missing(std::string_view type_name) {
    return CommandOutcome::failure(error::command_error_to_json(
        error::internal_command_error(std::string(type_name) + " is not managed")));
}

// A poisoned or missing state reads as empty: the pages then see null.
boost::asio::awaitable<CommandOutcome> get_daemon_connection_info(CommandCall& call) {
    auto state = call.state<DaemonConnectionState>();
    if (!state) co_return missing("DaemonConnectionState");
    co_return CommandOutcome::success(zq_json::to_json(lifecycle::get_daemon_connection_info(*state)));
}
boost::asio::awaitable<CommandOutcome> get_daemon_session(CommandCall& call) {
    auto state = call.state<DaemonConnectionState>();
    if (!state) co_return missing("DaemonConnectionState");
    auto session = co_await lifecycle::get_daemon_session(state);
    if (!session) co_return CommandOutcome::failure(error::command_error_to_json(session.error()));
    co_return CommandOutcome::success(zq_json::to_json(*session));
}
boost::asio::awaitable<CommandOutcome> get_daemon_bootstrap_failure(CommandCall& call) {
    auto status = call.state<DaemonBootstrapStatus>();
    if (!status) co_return CommandOutcome::success(nullptr);
    co_return CommandOutcome::success(zq_json::to_json(lifecycle::get_daemon_bootstrap_failure(*status)));
}
boost::asio::awaitable<CommandOutcome> get_daemon_startup_status(CommandCall& call) {
    auto connection = call.state<DaemonConnectionState>();
    if (!connection) co_return missing("DaemonConnectionState");
    auto status = co_await lifecycle::get_daemon_startup_status(connection,
                                                                call.state<DaemonBootstrapStatus>());
    if (!status) co_return CommandOutcome::failure(error::command_error_to_json(status.error()));
    co_return CommandOutcome::success(zq_daemon_contract::startup::write_daemon_startup_status(*status));
}
boost::asio::awaitable<CommandOutcome> take_pending_navigation(CommandCall& call) {
    auto pending = call.state<lifecycle::PendingNavigation>();
    if (!pending) co_return CommandOutcome::success(nullptr);
    co_return CommandOutcome::success(zq_json::to_json(lifecycle::take_pending_navigation(*pending)));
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
