#include "updater/install_kind.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>
#include <zq_json/write.hpp>
#include <zq_platform/app_dirs.hpp>

namespace zq_shell::updater {

namespace {

// Runs a package manager's query with the path as one argument (no shell) and reads only its exit
// status; a program that is not installed answers "no".
bool query_succeeds(std::vector<std::string> argv) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// dpkg reads its argument as a pattern: a path holding pattern characters could match files of
// other packages, so it is not asked about such a path.
bool plain_path(const std::filesystem::path& path) {
    return path.is_absolute() && path.string().find_first_of("*?[]\\") == std::string::npos;
}

}  // namespace

InstallKindProbe system_install_kind_probe() {
    InstallKindProbe probe;
    probe.portable_data_dir = [] { return zq_platform::portable_data_dir(); };
    probe.running_appimage = [] { return zq_platform::running_appimage(); };
    probe.executable = [] { return zq_platform::current_executable_path(); };
    probe.dpkg_lists = [](const std::filesystem::path& path) {
        return plain_path(path) && query_succeeds({"dpkg-query", "-S", path.string()});
    };
    probe.rpm_owns = [](const std::filesystem::path& path) {
        return path.is_absolute() && query_succeeds({"rpm", "-qf", "--", path.string()});
    };
    return probe;
}

InstallKind detect_install_kind_with(const InstallKindProbe& probe) {
    if (probe.portable_data_dir && probe.portable_data_dir()) return InstallKind::WindowsPortable;
    if (probe.running_appimage && probe.running_appimage()) return InstallKind::AppImage;
    auto executable = probe.executable ? probe.executable() : std::nullopt;
    if (!executable) return InstallKind::Unknown;
    if (probe.dpkg_lists && probe.dpkg_lists(*executable)) return InstallKind::Deb;
    if (probe.rpm_owns && probe.rpm_owns(*executable)) return InstallKind::Rpm;
    return InstallKind::WindowsPortable;
}

InstallKind detect_install_kind() {
    static const InstallKind kind = detect_install_kind_with(system_install_kind_probe());
    return kind;
}

std::string install_kind_name(InstallKind kind) {
    return zq_json::enum_to_string(kind);
}

}  // namespace zq_shell::updater
