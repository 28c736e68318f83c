// Opening the data and log folders and showing an item in the file manager, through the
// framework's opener facility.

#include "commands/storage.hpp"

#include <filesystem>
#include <zq_platform/private_files.hpp>
#include <zq_webview/backend.hpp>

#include "commands/blocking_work.hpp"
#include "commands/chosen_path.hpp"
#include "runtime.hpp"

namespace zq_shell::commands::storage {
namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;
namespace log = zq_observability::log;
using error::CommandErrorCode;

constexpr std::string_view kTarget = "zq_shell::commands::storage";
constexpr std::string_view kDataFailed = "Failed to open data directory";
constexpr std::string_view kLogsFailed = "Failed to open logs directory";
constexpr std::string_view kRevealFailed = "Failed to reveal path in file manager";

// The page shows nothing when a folder cannot be opened (no file manager answers, say), so the
// reason is kept in the shell's log.
// `subject` names the folder or item: `dir` or `path` and its text.
CommandOutcome failure(const CommandCall& call, std::string_view what,
                       std::pair<std::string_view, std::string> subject, CommandErrorCode code,
                       std::string message) {
    log::warn(call.span(), kTarget, what, {{subject.first, subject.second}, {"error", message}});
    return CommandOutcome::failure(
        error::command_error_to_json(error::CommandError::make(code, std::move(message))));
}

bool path_exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::status(path, ec));
}

// The folder goes to the opener as it is on disk; the text is what logs and messages show.
asio::awaitable<CommandOutcome> open_folder(CommandCall& call, fs::path dir,
                                            std::string_view opened_message,
                                            std::string_view failed_message) {
    auto& backend = call.app().backend();
    auto opened =
        co_await on_blocking_thread(call, [&backend, &dir] { return backend.open_path(dir); });
    if (!opened)
        co_return failure(call, failed_message, {"dir", lossy_path_text(dir)},
                          CommandErrorCode::InternalError, opened.error());
    log::info(call.span(), kTarget, opened_message, {{"dir", lossy_path_text(dir)}});
    co_return CommandOutcome::success(nullptr);
}

asio::awaitable<CommandOutcome> open_data_directory(CommandCall& call) {
    fs::path dir = call.state<ShellAppRuntime>()->app_data_root();
    // Never created here: a missing data folder means the daemon has not run, and an empty new
    // folder would only hide that.
    if (!path_exists(dir))
        co_return failure(call, kDataFailed, {"dir", lossy_path_text(dir)},
                          CommandErrorCode::NotFound,
                          "Directory does not exist: " + lossy_path_text(dir));
    co_return co_await open_folder(call, std::move(dir), "Opened data directory", kDataFailed);
}

asio::awaitable<CommandOutcome> open_logs_directory(CommandCall& call) {
    fs::path dir = call.state<ShellAppRuntime>()->log_dir();
    // Made the user's alone, like every folder of the shell.
    const auto ec = zq_platform::create_private_folders(dir);
    if (ec)
        co_return failure(
            call, kLogsFailed, {"dir", lossy_path_text(dir)}, CommandErrorCode::InternalError,
            "Failed to create logs directory " + lossy_path_text(dir) + ": " + ec.message());
    co_return co_await open_folder(call, std::move(dir), "Opened logs directory", kLogsFailed);
}

asio::awaitable<CommandOutcome> reveal_path(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    // No file name holds a NUL: the system would read the path only up to it and reveal another
    // item, so such a path is one that does not exist, found before the disk is asked.
    if (path.find('\0') != std::string::npos || !path_exists(path))
        co_return failure(call, kRevealFailed, {"path", path}, CommandErrorCode::NotFound,
                          "Path does not exist: " + path);
    auto& backend = call.app().backend();
    auto revealed =
        co_await on_blocking_thread(call, [&backend, &path] { return backend.reveal_item(path); });
    if (!revealed)
        co_return failure(call, kRevealFailed, {"path", path}, CommandErrorCode::InternalError,
                          revealed.error());
    log::info(call.span(), kTarget, "Revealed path in file manager", {{"path", path}});
    co_return CommandOutcome::success(nullptr);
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
CommandSpec reveal_path_command() {
    return command("reveal_path", " Shows a file in its folder, selected.",
                   {arg<std::string>("path")}, returns<void>(ErrorShape::CommandError),
                   "command.storage.reveal_path", reveal_path);
}

}  // namespace zq_shell::commands::storage
