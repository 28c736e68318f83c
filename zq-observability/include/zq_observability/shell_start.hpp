#pragma once
// The first things the shell's run function does, before any shared state or window exists:
// logging, the quick-panel launch flag, the folders, the settings path and the device identifier.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include <zq_platform/app_dirs.hpp>

#include "zq/result.hpp"
#include "zq_observability/init.hpp"

namespace zq_observability {

struct ShellStartBasics {
    std::optional<LoggingGuard> logging;  // empty when logging could not be set up
    bool quick_panel_launch = false;
    std::filesystem::path app_data_root;
    std::filesystem::path log_dir;
    std::filesystem::path settings_path;
    std::string device_id;
};

// A start-up failure: `message` is what the process prints; `cause` is the underlying error.
struct StartError {
    std::string message;
    std::string cause;
};

// This process's arguments, the program path first.
using zq_platform::process_arguments;

// True when any argument (the program path included) is exactly "--quick-panel".
bool is_quick_panel_launch(std::span<const std::string_view> args);

// Runs the steps in order; the first failure ends start-up. On failure the logging guard is
// released before returning, so queued lines reach the file.
zq::Result<ShellStartBasics, StartError> prepare_shell_start(std::span<const std::string_view> args,
                                                             const LoggingOptions& logging = {});
// The same with this process's own arguments and environment.
zq::Result<ShellStartBasics, StartError> prepare_shell_start();

}  // namespace zq_observability
