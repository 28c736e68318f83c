#pragma once
// Restarting the shell or the daemon.

#include "zq_shell/commands/spec_helpers.hpp"

namespace zq_shell::commands::restart {

CommandSpec restart_app_command();
CommandSpec restart_daemon_command();

}  // namespace zq_shell::commands::restart
