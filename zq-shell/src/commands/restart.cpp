#include "zq_shell/commands/restart.hpp"

// The bodies are the restart and autostart owners' to fill; they also add their shared states
// (`connectionState`: DaemonConnectionState for restart_daemon and update_autostart).
namespace zq_shell::commands::restart {
namespace {

boost::asio::awaitable<CommandOutcome> restart_app(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> restart_daemon(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> update_autostart(CommandCall& call) {
    return not_available(call);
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
CommandSpec update_autostart_command() {
    return command("update_autostart", " Turns start at login on or off.", {arg<bool>("enabled")},
                   returns<void>(ErrorShape::CommandError), "command.autostart.update",
                   update_autostart, {"enabled"});
}

}  // namespace zq_shell::commands::restart
