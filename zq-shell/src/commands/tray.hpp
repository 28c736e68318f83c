#pragma once
// The tray menu's language.

#include "commands/spec_helpers.hpp"

namespace zq_shell::commands::tray {

CommandSpec set_tray_language_command();

}  // namespace zq_shell::commands::tray
