#pragma once
// Restarting the shell or the daemon, and start at login.

#include "zq_shell/commands/spec_helpers.hpp"

namespace zq_shell::commands::restart {

CommandSpec restart_app_command();
CommandSpec restart_daemon_command();
CommandSpec update_autostart_command();

}  // namespace zq_shell::commands::restart
