#pragma once
// Opening the data and log folders and revealing a file.

#include "commands/spec_helpers.hpp"

namespace zq_shell::commands::storage {

CommandSpec open_data_directory_command();
CommandSpec open_logs_directory_command();
CommandSpec reveal_path_command();

}  // namespace zq_shell::commands::storage
