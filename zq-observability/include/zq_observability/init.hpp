#pragma once
// Process start-up of logging: picks the profile, builds the console and file outputs and installs
// them as the process-wide pipeline. Best effort: callers drop the error and run without logs.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "zq/result.hpp"
#include "zq_observability/pipeline.hpp"
#include "zq_platform/app_dirs.hpp"

namespace zq_observability {

// The variable that overrides the profile's filter for both outputs, e.g. ZQ_LOG="zq_shell=trace".
inline constexpr const char* kFilterVariable = "ZQ_LOG";

enum class HostRole { gui_host, daemon, cli, unknown };

std::string_view host_role_text(HostRole role);  // "gui-host", "daemon", "cli", "unknown"
std::string_view log_file_stem(HostRole role);   // "morvessa-gui", "morvessa-daemon", …

// ZQ_HOST_ROLE when set, else by the executable's file stem ("morvessa" is the GUI host,
// "morves" the command-line tool).
HostRole detect_host_role(const zq_platform::EnvReader& env,
                          const std::optional<std::filesystem::path>& executable);

// Keeps the file writer running. Destroying it removes the pipeline, writes what is queued and
// stops the writer's thread.
class LoggingGuard {
  public:
    LoggingGuard(std::shared_ptr<const Pipeline> pipeline,
                 std::shared_ptr<NonBlockingWriter> writer);
    LoggingGuard(LoggingGuard&&) noexcept = default;
    LoggingGuard& operator=(LoggingGuard&&) noexcept;
    LoggingGuard(const LoggingGuard&) = delete;
    LoggingGuard& operator=(const LoggingGuard&) = delete;
    ~LoggingGuard();

    // Lines lost because the writer's queue was full.
    std::uint64_t dropped_lines() const;

  private:
    void release();
    std::shared_ptr<const Pipeline> pipeline_;
    std::shared_ptr<NonBlockingWriter> writer_;
};

// What the set-up reads from the process; tests replace parts of it.
struct LoggingOptions {
    zq_platform::EnvReader env = zq_platform::read_process_env;
    // The folders to use; empty: this process's (portable mode, XDG data folder, ZQ_PROFILE).
    std::optional<zq_platform::AppDirInputs> dirs;
    std::function<std::optional<std::filesystem::path>()> executable =
        zq_platform::current_executable_path;
    Clock clock = [] { return std::chrono::system_clock::now(); };
    ConsoleSink console = write_to_stdout;
    std::size_t queue_capacity = NonBlockingWriter::kDefaultCapacity;
};

// The filters of the two outputs for an environment: ZQ_LOG when it is set and parses, otherwise
// the profile's (the console is silent for the cli profile; the file never is).
struct OutputFilters {
    LogProfile profile;
    Filter console;
    Filter file;
};
OutputFilters choose_filters(const zq_platform::EnvReader& env);

zq::Result<LoggingGuard, std::string> init_logging(const LoggingOptions& options = {});

}  // namespace zq_observability
