#include "zq_shell/commands/restart.hpp"

#include "zq_shell/lifecycle/restart_commands.hpp"
#include "zq_shell/lifecycle/shell_link.hpp"

namespace zq_shell::commands::restart {
namespace {

boost::asio::awaitable<CommandOutcome> restart_app(CommandCall& call) {
    auto shell = lifecycle::lifecycle_shell_for(call.app());
    co_await lifecycle::perform_app_restart(*shell);
    co_return CommandOutcome::success(nullptr);
}
boost::asio::awaitable<CommandOutcome> restart_daemon(CommandCall& call) {
    auto connection = call.state<zq_daemon_client::DaemonConnectionState>();
    auto bootstrap = call.state<zq_desktop::daemon_probe::DaemonBootstrapStatus>();
    if (!connection || !bootstrap)
        co_return CommandOutcome::failure(error::command_error_to_json(
            error::internal_command_error("daemon restart failed")));
    auto shell = lifecycle::lifecycle_shell_for(call.app());
    auto restarted = co_await lifecycle::restart_daemon(*shell, connection, bootstrap);
    if (!restarted)
        co_return CommandOutcome::failure(error::command_error_to_json(restarted.error()));
    co_return CommandOutcome::success(nullptr);
}

}  // namespace

CommandSpec restart_app_command() {
    return command("restart_app", " Restarts the shell; the daemon keeps running.", {},
                   returns<void>(ErrorShape::CommandError), "command.restart.restart_app",
                   restart_app);
}
CommandSpec restart_daemon_command() {
    return command("restart_daemon", " Restarts the local daemon.", {},
                   returns<void>(ErrorShape::CommandError), "command.restart.restart_daemon",
                   restart_daemon);
}

}  // namespace zq_shell::commands::restart
