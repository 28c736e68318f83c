#include "zq_platform/app_dirs.hpp"

#include <glib.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>
#include <zq/utf8.hpp>

namespace zq_platform {
namespace fs = std::filesystem;

std::optional<std::string> read_process_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

bool is_valid_utf8(std::string_view text) {
    return zq::is_valid_utf8(text);
}

std::optional<std::string> runtime_profile(const EnvReader& env) {
    auto value = env("ZQ_PROFILE");
    if (!value || value->empty() || !is_valid_utf8(*value)) return std::nullopt;
    return value;
}

bool is_valid_profile_name(std::string_view name) {
    return !name.empty() && std::ranges::all_of(name, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

namespace {

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string_view trim_blank(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r\f\v";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

}  // namespace

bool is_development_env(const EnvReader& env) {
    auto value = env("MORVESSA_ENV");
    if (!value || !is_valid_utf8(*value)) return false;
    auto lower = ascii_lower(*value);
    return lower == "development" || lower == "dev";
}

std::optional<fs::path> current_executable_path() {
    std::error_code ec;
    auto path = fs::read_symlink("/proc/self/exe", ec);
    if (ec || path.empty()) return std::nullopt;
    return path;
}

std::optional<fs::path> running_appimage(const EnvReader& env,
                                         const std::optional<fs::path>& executable) {
    auto image = env("APPIMAGE");
    auto appdir = env("APPDIR");
    if (!image || image->empty() || !appdir || appdir->empty() || !executable) return std::nullopt;
    std::error_code ec;
    fs::path path(*image);
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    auto dir = fs::weakly_canonical(*appdir, ec);
    if (ec) return std::nullopt;
    auto self = fs::weakly_canonical(*executable, ec);
    if (ec) return std::nullopt;
    auto [dir_end, self_it] = std::mismatch(dir.begin(), dir.end(), self.begin(), self.end());
    if (dir_end != dir.end()) return std::nullopt;
    return path;
}

std::vector<std::string> process_arguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(in, arg, '\0');) args.push_back(std::move(arg));
    return args;
}

std::optional<fs::path> local_app_data_dir(const EnvReader& env) {
    if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty()) {
        fs::path path(*xdg);
        // Relative values are invalid by the XDG rules and are ignored.
        if (path.is_absolute()) return path;
    }
    std::optional<std::string> home = env("HOME");
    if (!home || home->empty()) {
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir && *found->pw_dir) {
            home = std::string(found->pw_dir);
        }
    }
    if (!home || home->empty()) return std::nullopt;
    return fs::path(*home) / ".local" / "share";
}

fs::path download_folder() {
    if (const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
        downloads && *downloads) {
        std::error_code ec;
        if (fs::is_directory(downloads, ec)) return downloads;
    }
    return g_get_home_dir();
}

std::optional<fs::path> detect_portable_data_dir(const EnvReader& env,
                                                 const std::optional<fs::path>& executable) {
    bool enabled_by_variable = false;
    if (auto value = env("ZQ_PORTABLE"); value && is_valid_utf8(*value)) {
        auto lower = ascii_lower(trim_blank(*value));
        enabled_by_variable = lower == "1" || lower == "true" || lower == "yes";
    }
    if (!executable || !executable->has_parent_path()) return std::nullopt;
    fs::path folder = executable->parent_path();
    if (folder.empty()) return std::nullopt;
    if (!enabled_by_variable) {
        std::error_code ec;
        // A marker that cannot be examined counts as absent.
        if (!fs::is_regular_file(folder / "portable.dat", ec) || ec) return std::nullopt;
    }
    return folder / "data";
}

PortableModeCache::PortableModeCache(EnvReader env, ExecutableLocator executable)
    : env_(std::move(env)), executable_(std::move(executable)) {}

const std::optional<fs::path>& PortableModeCache::get() {
    std::call_once(once_, [this] { value_ = detect_portable_data_dir(env_, executable_()); });
    return value_;
}

const std::optional<fs::path>& portable_data_dir() {
    static PortableModeCache cache(read_process_env, current_executable_path);
    return cache.get();
}

AppDirInputs current_app_dir_inputs() {
    return AppDirInputs{portable_data_dir(), local_app_data_dir(), runtime_profile()};
}

std::string app_identifier(const std::optional<std::string>& profile) {
    std::string id(kAppIdentifier);
    if (profile) {
        id += '-';
        id += *profile;
    }
    return id;
}

std::optional<fs::path> resolve_app_data_root(const AppDirInputs& inputs) {
    const auto& base = inputs.portable_data_dir ? inputs.portable_data_dir : inputs.system_base_dir;
    if (!base) return std::nullopt;
    return *base / app_identifier(inputs.profile);
}

std::optional<fs::path> resolve_app_log_dir(const AppDirInputs& inputs) {
    if (inputs.profile && !is_valid_profile_name(*inputs.profile)) return std::nullopt;
    if (inputs.portable_data_dir) return *inputs.portable_data_dir / "logs";
    if (!inputs.system_base_dir) return std::nullopt;
    return *inputs.system_base_dir / app_identifier(inputs.profile) / "logs";
}

std::optional<fs::path> resolve_app_data_root() {
    return resolve_app_data_root(current_app_dir_inputs());
}

std::optional<fs::path> resolve_app_log_dir() {
    return resolve_app_log_dir(current_app_dir_inputs());
}

}  // namespace zq_platform
