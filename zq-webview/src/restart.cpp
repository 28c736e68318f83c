#include "restart.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>
#include <zq_platform/app_dirs.hpp>

namespace zq_webview {

std::filesystem::path successor_executable() {
    if (auto image = zq_platform::running_appimage()) return *image;
    return "/proc/self/exe";
}

void spawn_successor() {
    auto args = zq_platform::process_arguments();
    if (args.empty()) return;
    const auto program = successor_executable();
    if (program != "/proc/self/exe") args.front() = program.string();
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Double fork: the successor is re-parented to init and never becomes our zombie.
    pid_t child = fork();
    if (child < 0) return;
    if (child == 0) {
        setsid();
        if (fork() != 0) _exit(0);
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

}  // namespace zq_webview
