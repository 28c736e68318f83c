#pragma once
// Opening the data and log folders, revealing a file, and the diagnostic log archive.

#include "commands/spec_helpers.hpp"

namespace zq_shell::commands::storage {

CommandSpec open_data_directory_command();
CommandSpec open_logs_directory_command();
CommandSpec export_startup_logs_command();
CommandSpec reveal_path_command();

}  // namespace zq_shell::commands::storage
