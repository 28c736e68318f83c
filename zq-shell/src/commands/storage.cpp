#include "commands/storage.hpp"

#include "runtime.hpp"

// The bodies are the storage and diagnostics owners' to fill.
namespace zq_shell::commands::storage {
namespace {

boost::asio::awaitable<CommandOutcome> open_data_directory(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> open_logs_directory(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> export_startup_logs(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> reveal_path(CommandCall& call) {
    return not_available(call);
}

ParamSpec runtime_param() {
    return state<ShellAppRuntime>("runtime", "ShellAppRuntime");
}

}  // namespace

CommandSpec open_data_directory_command() {
    return command("open_data_directory", " Opens the shell's data folder in the file manager.",
                   {runtime_param()}, returns<void>(ErrorShape::CommandError),
                   "command.storage.open_data_dir", open_data_directory);
}
CommandSpec open_logs_directory_command() {
    return command("open_logs_directory", " Opens the log folder in the file manager.",
                   {runtime_param()}, returns<void>(ErrorShape::CommandError),
                   "command.storage.open_logs_dir", open_logs_directory);
}
CommandSpec export_startup_logs_command() {
    return command("export_startup_logs",
                   " Saves a diagnostic log archive; null when the user cancels.",
                   {runtime_param()}, returns<std::optional<std::string>>(ErrorShape::CommandError),
                   "command.diagnostics.export_startup_logs", export_startup_logs);
}
CommandSpec reveal_path_command() {
    return command("reveal_path", " Shows a file in its folder, selected.",
                   {arg<std::string>("path")}, returns<void>(ErrorShape::CommandError),
                   "command.storage.reveal_path", reveal_path);
}

}  // namespace zq_shell::commands::storage
