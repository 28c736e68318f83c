#pragma once
// The commands that tell the pages which installation and build they run in, and the shell's pid.

#include <functional>
#include <optional>
#include <string>

#include "commands/spec_helpers.hpp"
#include "runtime.hpp"

namespace zq_shell::commands {

struct DeviceMeta {
    std::string device_id;
    std::string device_role;
    std::string platform;
    std::string app_version;
    std::string app_channel;
    std::string runtime_profile;
    bool development_mode = false;
    friend bool operator==(const DeviceMeta&, const DeviceMeta&) = default;
};
BOOST_DESCRIBE_STRUCT(DeviceMeta, (),
                      (device_id, device_role, platform, app_version, app_channel, runtime_profile,
                       development_mode))

// Compiled into the program.
inline constexpr std::string_view kAppVersion = "1.0.0";
inline constexpr std::string_view kAppChannel = "dev";
inline constexpr std::string_view kDeviceRole = "gui-host";
// The platform the shell really runs on.
std::string_view host_platform();

// Reads one environment variable; none when absent.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
EnvLookup process_environment();

// `ZQ_PROFILE` when set, valid UTF-8 and not empty; "default" otherwise.
std::string runtime_profile(const EnvLookup& env);
// `MORVESSA_ENV` equal to "development" or "dev", ASCII case ignored.
bool is_development_env(const EnvLookup& env);

// The metadata for a runtime; the environment is read at every call.
DeviceMeta device_meta(const ShellAppRuntime& runtime, const EnvLookup& env);

CommandSpec get_shell_pid_command();
CommandSpec get_device_id_command();
CommandSpec get_device_meta_command();

}  // namespace zq_shell::commands

ZQ_SHELL_DESCRIBED(zq_shell::commands::DeviceMeta, "DeviceMeta", "zq_shell::commands",
                   zq_json::Rename::CamelCase)
