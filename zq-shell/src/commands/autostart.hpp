#pragma once
// Start at login, as the pages turn it on or off.

#include "commands/spec_helpers.hpp"

namespace zq_shell::commands::autostart {

CommandSpec update_autostart_command();

}  // namespace zq_shell::commands::autostart
