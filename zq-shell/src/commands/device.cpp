#include "commands/device.hpp"

#include <unistd.h>

#include <cstdlib>
#include <zq_json/write.hpp>

namespace zq_shell::commands {
namespace {

bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= s.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            auto n = static_cast<unsigned char>(s[i + k]);
            if ((n & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (n & 0x3F);
        }
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
        if (x != y) return false;
    }
    return true;
}

ParamSpec runtime_param() {
    return state<ShellAppRuntime>("runtime", "ShellAppRuntime");
}

boost::asio::awaitable<CommandOutcome> get_device_id(CommandCall& call) {
    co_return CommandOutcome::success(
        boost::json::string(call.state<ShellAppRuntime>()->device_id()));
}

boost::asio::awaitable<CommandOutcome> get_device_meta(CommandCall& call) {
    co_return CommandOutcome::success(
        zq_json::to_json(device_meta(*call.state<ShellAppRuntime>(), process_environment())));
}

}  // namespace

std::string_view host_platform() {
#if defined(_WIN32)
    return "windows";
#elif defined(__APPLE__)
    return "macos";
#else
    return "linux";
#endif
}

EnvLookup process_environment() {
    return [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        if (!v) return std::nullopt;
        return std::string(v);
    };
}

std::string runtime_profile(const EnvLookup& env) {
    auto v = env("ZQ_PROFILE");
    if (!v || v->empty() || !valid_utf8(*v)) return "default";
    return *v;
}

bool is_development_env(const EnvLookup& env) {
    auto v = env("MORVESSA_ENV");
    return v && (ascii_iequals(*v, "development") || ascii_iequals(*v, "dev"));
}

DeviceMeta device_meta(const ShellAppRuntime& runtime, const EnvLookup& env) {
    return DeviceMeta{runtime.device_id(),          std::string(kDeviceRole),
                      std::string(host_platform()), std::string(kAppVersion),
                      std::string(kAppChannel),     runtime_profile(env),
                      is_development_env(env)};
}

CommandSpec get_shell_pid_command() {
    CommandSpec s = command("get_shell_pid", " The shell's own process identifier.", {},
                            returns_plain<std::uint32_t>(), "", nullptr);
    s.takes_trace = false;
    return s;
}

CommandSpec get_device_id_command() {
    return command("get_device_id", " The stable identifier of this installation.",
                   {runtime_param()}, returns<std::string>(ErrorShape::CommandError), "",
                   get_device_id);
}

CommandSpec get_device_meta_command() {
    return command("get_device_meta",
                   " The identifier, role, platform, version, channel and profile of this shell.",
                   {runtime_param()}, returns<DeviceMeta>(ErrorShape::CommandError), "",
                   get_device_meta);
}

}  // namespace zq_shell::commands
