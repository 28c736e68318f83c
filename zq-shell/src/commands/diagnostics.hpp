#pragma once
// The shell's own diagnostic log archive, for when the daemon cannot make one: during a failed or
// stuck start-up, on the profile-recovery screen, and as the diagnostics settings' fallback.

#include <chrono>
#include <string>

#include "commands/spec_helpers.hpp"

namespace zq_shell::commands::diagnostics {

CommandSpec export_startup_logs_command();

// "morvessa-logs-20250301-081502.zip": the time in UTC, whatever the local zone.
std::string default_archive_name(std::chrono::system_clock::time_point now);

}  // namespace zq_shell::commands::diagnostics
