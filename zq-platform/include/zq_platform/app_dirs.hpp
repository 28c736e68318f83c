#pragma once
// Where the shell keeps its files: the app data root (settings, device id, the daemon's records)
// and the log folder. The resolvers never touch the disk beyond looking for the portable marker;
// they never create folders.

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zq_platform {

inline constexpr std::string_view kAppIdentifier = "app.morvessa.desktop";

// Reads an environment variable. Empty optional when unset; the value is returned as raw bytes.
using EnvReader = std::function<std::optional<std::string>(const char* name)>;

// The real process environment.
std::optional<std::string> read_process_env(const char* name);

// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// ZQ_PROFILE when it is set, valid UTF-8 and not empty (taken untrimmed). Read on every call.
std::optional<std::string> runtime_profile(const EnvReader& env = read_process_env);

// Non-empty and only A-Z, a-z, 0-9, '_' and '-'.
bool is_valid_profile_name(std::string_view name);

// MORVESSA_ENV is "development" or "dev", ASCII case ignored. Read on every call.
bool is_development_env(const EnvReader& env = read_process_env);

// Path of the running executable (/proc/self/exe), if it can be determined.
std::optional<std::filesystem::path> current_executable_path();

// The running program as an AppImage: $APPIMAGE names a regular file and the executable lives
// under $APPDIR (where the image is mounted). None otherwise.
std::optional<std::filesystem::path> running_appimage(
    const EnvReader& env = read_process_env,
    const std::optional<std::filesystem::path>& executable = current_executable_path());

// This process's arguments, the program path first (from /proc/self/cmdline); empty if unreadable.
std::vector<std::string> process_arguments();

// The user's local application-data folder: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share (HOME falling back to the password database). None when neither exists.
std::optional<std::filesystem::path> local_app_data_dir(const EnvReader& env = read_process_env);

// Where a file the user takes away is saved first: the desktop's download folder (XDG_DOWNLOAD_DIR
// of $XDG_CONFIG_HOME/user-dirs.dirs, read once per process) when it names a folder that exists,
// else the home folder.
std::filesystem::path download_folder();

// The portable decision without caching: the "data" folder beside the executable when ZQ_PORTABLE
// enables portable mode or a regular file "portable.dat" sits beside the executable.
std::optional<std::filesystem::path> detect_portable_data_dir(
    const EnvReader& env, const std::optional<std::filesystem::path>& executable);

// Makes the portable decision once and keeps it for the object's lifetime, whatever happens to the
// environment or the marker file afterwards. The process-wide instance sits behind
// portable_data_dir(); tests build their own with an injected executable path.
class PortableModeCache {
  public:
    using ExecutableLocator = std::function<std::optional<std::filesystem::path>()>;

    PortableModeCache(EnvReader env, ExecutableLocator executable);
    const std::optional<std::filesystem::path>& get();

  private:
    EnvReader env_;
    ExecutableLocator executable_;
    std::once_flag once_;
    std::optional<std::filesystem::path> value_;
};

// Process-wide, decided by the first call.
const std::optional<std::filesystem::path>& portable_data_dir();

// Everything the two resolvers depend on, so that they can be computed from any inputs.
struct AppDirInputs {
    std::optional<std::filesystem::path> portable_data_dir;
    std::optional<std::filesystem::path> system_base_dir;
    std::optional<std::string> profile;
};

// The inputs of this process: portable_data_dir(), local_app_data_dir() and runtime_profile().
AppDirInputs current_app_dir_inputs();

// "app.morvessa.desktop", or "app.morvessa.desktop-<profile>" with a profile (valid or not).
std::string app_identifier(const std::optional<std::string>& profile);

std::optional<std::filesystem::path> resolve_app_data_root(const AppDirInputs& inputs);
std::optional<std::filesystem::path> resolve_app_log_dir(const AppDirInputs& inputs);

std::optional<std::filesystem::path> resolve_app_data_root();
std::optional<std::filesystem::path> resolve_app_log_dir();

}  // namespace zq_platform
