#include "restart.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <zq_platform/app_dirs.hpp>

namespace zq_webview {

namespace {

// What the child and grandchild report through the pipe when they fail: the step and its errno.
struct SpawnFailure {
    int step = 0;  // 0: fork, 1: exec
    int error = 0;
};

void report(int fd, SpawnFailure failure) {
    // The parent reads a short report as "nothing learnt"; there is no one else to tell.
    (void)!::write(fd, &failure, sizeof failure);
}

}  // namespace

std::filesystem::path successor_executable() {
    if (auto image = zq_platform::running_appimage()) return *image;
    return "/proc/self/exe";
}

zq::Status<std::string> spawn_detached(const std::filesystem::path& program,
                                       std::vector<std::string> args) {
    auto fail = [&](const std::string& what, int error) {
        return zq::fail("could not start " + program.string() + ": " + what + ": " +
                        std::strerror(error));
    };
    if (args.empty()) args.push_back(program.string());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // A close-on-exec pipe tells whether exec happened: a successful exec closes the write end
    // with nothing written, a failure writes why before exiting.
    int report_pipe[2];
    if (::pipe2(report_pipe, O_CLOEXEC) != 0) return fail("pipe", errno);
    const int read_end = report_pipe[0];
    const int write_end = report_pipe[1];

    // Double fork: the successor is re-parented to init and never becomes our zombie.
    pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(read_end);
        ::close(write_end);
        return fail("fork", error);
    }
    if (child == 0) {
        ::close(read_end);
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild < 0) {
            report(write_end, {0, errno});
            ::_exit(127);
        }
        if (grandchild != 0) ::_exit(0);
        // Nothing of ours leaks into the successor but the report pipe, which exec closes.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != write_end) ::close(fd);
        ::execv(program.c_str(), argv.data());
        report(write_end, {1, errno});
        ::_exit(127);
    }
    ::close(write_end);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    SpawnFailure failure;
    ssize_t n;
    do {
        n = ::read(read_end, &failure, sizeof failure);
    } while (n < 0 && errno == EINTR);
    const int read_error = errno;
    ::close(read_end);
    if (n == sizeof failure) return fail(failure.step == 0 ? "fork" : "exec", failure.error);
    if (n < 0) return fail("reading its start report", read_error);
    return zq::ok();
}

zq::Status<std::string> spawn_successor() {
    auto args = zq_platform::process_arguments();
    const auto program = successor_executable();
    if (!args.empty() && program != "/proc/self/exe") args.front() = program.string();
    return spawn_detached(program, std::move(args));
}

}  // namespace zq_webview
