#include "zq_daemon_process/process.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "zq_daemon_process/diag.hpp"
#include "zq_daemon_process/records.hpp"

namespace zq_daemon_process {
namespace fs = std::filesystem;
namespace {

constexpr const char* kTarget = "zq_daemon_process::spawn";

bool regular_file_at(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

std::optional<fs::path> self_exe_path() {
    std::error_code ec;
    auto p = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return p;
}

std::optional<std::string> env_value(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
}

// Environment for the child: ours, with the spawner's own variables replaced.
std::vector<std::string> child_environment(
    const std::vector<std::pair<std::string, std::string>>& set) {
    std::vector<std::string> out;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        std::string_view entry(*e);
        auto eq = entry.find('=');
        std::string_view name = entry.substr(0, eq);
        bool replaced = false;
        for (const auto& [k, v] : set) replaced = replaced || name == k;
        if (!replaced) out.emplace_back(entry);
    }
    for (const auto& [k, v] : set) {
        auto& entry = out.emplace_back(k);
        entry += '=';
        entry += v;
    }
    return out;
}

// Runs in the forked child of a multi-threaded parent: only async-signal-safe calls from here on.
[[noreturn]] void exec_detached(const char* file, char* const argv[], char* const envp[],
                                int report_fd, int max_fd) {
    if (setsid() < 0) {
        int err = errno;
        (void)!write(report_fd, &err, sizeof err);
        _exit(127);
    }
    pid_t grandchild = fork();
    if (grandchild < 0) {
        int err = errno;
        (void)!write(report_fd, &err, sizeof err);
        _exit(127);
    }
    if (grandchild > 0) _exit(0);  // the parent reaps us at once; init adopts the daemon

    // Signal state is inherited across exec: clear any mask or ignored signal the shell set up.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);

    int null_fd = open("/dev/null", O_RDWR);
    if (null_fd < 0) {
        int err = errno;
        (void)!write(report_fd, &err, sizeof err);
        _exit(127);
    }
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    // Nothing else of the shell's reaches the daemon; the report pipe closes itself on exec.
    if (syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */) != 0) {
        // Older kernels: mark them one by one.
        for (int fd = 3; fd < max_fd; ++fd) {
            int flags = fcntl(fd, F_GETFD);
            if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
        }
    }
    execve(file, argv, envp);
    int err = errno;
    (void)!write(report_fd, &err, sizeof err);
    _exit(127);
}

std::string read_proc_exe_name(pid_t pid, bool& readable) {
    std::error_code ec;
    auto target = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    readable = !ec;
    if (ec) return {};
    std::string name = target.filename().string();
    // A daemon whose file was replaced (an update) still runs as the daemon.
    constexpr std::string_view deleted = " (deleted)";
    if (name.size() > deleted.size() &&
        name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0) {
        name.resize(name.size() - deleted.size());
    }
    return name;
}

bool names_daemon(const std::string& exe_name) {
    return exe_name == kDaemonExecutable || exe_name == std::string(kDaemonExecutable) + ".exe";
}

}  // namespace

std::string SpawnError::display() const {
    if (kind == Kind::ResolveBinary) {
        return "failed to resolve `" + std::string(kDaemonExecutable) +
               "` binary for spawn: " + error.message();
    }
    return "failed to spawn daemon process: " + error.message();
}

zq::Result<fs::path, ChainedError> resolve_daemon_binary(const BinarySearch& search) {
    auto self = search.self_exe ? search.self_exe : self_exe_path();
    if (self && self->has_parent_path()) {
        fs::path sibling = self->parent_path() / kDaemonExecutable;
        if (regular_file_at(sibling)) return sibling;
    }
    auto path_env = search.path_env ? search.path_env : env_value("PATH");
    auto home = search.home ? search.home : env_value("HOME");
    if (path_env) {
        std::string_view rest = *path_env;
        while (true) {
            auto colon = rest.find(':');
            std::string entry(rest.substr(0, colon));
            fs::path dir;
            if (entry == "~" || entry.rfind("~/", 0) == 0) {
                if (home && !home->empty() && (*home)[0] == '/') {
                    dir = fs::path(*home) / entry.substr(entry.size() > 1 ? 2 : 1);
                }
            } else if (!entry.empty() && entry[0] == '/') {
                dir = entry;
            }
            if (!dir.empty()) {
                fs::path candidate = dir / kDaemonExecutable;
                if (regular_file_at(candidate)) return candidate;
            }
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    return zq::fail(ChainedError("`" + std::string(kDaemonExecutable) +
                                 "` not found as sibling of the spawning binary or in PATH"));
}

zq::Status<SpawnError> spawn_daemon(std::optional<fs::path> data_dir, const BinarySearch& search) {
    auto binary = resolve_daemon_binary(search);
    if (!binary) return zq::fail(SpawnError{SpawnError::Kind::ResolveBinary, binary.error()});

    std::vector<std::pair<std::string, std::string>> overrides{{"ZQ_DAEMON_SPAWN_ORIGIN", "gui"}};
    std::optional<fs::path> folder = data_dir ? data_dir : resolve_data_root();
    if (folder) {
        if (auto handover = read_handover_record(*folder)) {
            overrides.emplace_back("ZQ_DAEMON_RUN_MODE", handover->target_mode);
            diag::log(
                diag::Level::Info, kTarget, "spawning daemon to fulfil a pending handover",
                {{"target_mode", handover->target_mode}, {"generation", handover->generation}});
        }
    }

    // Everything the child needs is built before fork: the child may not allocate.
    const std::string file = binary->string();
    std::vector<std::string> env = child_environment(overrides);
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = file;
    char* argv[] = {arg0.data(), nullptr};

    auto spawn_failure = [&](int err) {
        ChainedError context("failed to spawn daemon via `" + file + "`");
        return zq::fail(SpawnError{
            SpawnError::Kind::Spawn,
            context.with_cause(ChainedError(std::generic_category().message(err), ErrorKind::Io,
                                            std::error_code(err, std::generic_category())))});
    };

    const long open_max = sysconf(_SC_OPEN_MAX);
    const int max_fd = open_max > 0 && open_max < 65536 ? static_cast<int>(open_max) : 65536;
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return spawn_failure(errno);
    pid_t child = fork();
    if (child < 0) {
        int err = errno;
        close(report[0]);
        close(report[1]);
        return spawn_failure(err);
    }
    if (child == 0) {
        close(report[0]);
        exec_detached(file.c_str(), argv, envp.data(), report[1], max_fd);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // EOF: the exec succeeded (the pipe closed on exec). Otherwise the child wrote its errno.
    int child_errno = 0;
    ssize_t n;
    do {
        n = read(report[0], &child_errno, sizeof child_errno);
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == static_cast<ssize_t>(sizeof child_errno)) return spawn_failure(child_errno);
    return zq::ok();
}

bool is_process_alive(std::uint32_t pid) {
    if (pid == 0 || pid > static_cast<std::uint32_t>(INT_MAX)) return false;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
    // An ended child that nobody reaped yet still answers kill(); its state tells the truth.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return true;
    std::string line;
    std::getline(stat, line);
    auto close_paren = line.rfind(')');
    if (close_paren == std::string::npos || close_paren + 2 >= line.size()) return true;
    char state = line[close_paren + 2];
    return state != 'Z' && state != 'X';
}

bool is_daemon_process_alive(std::uint32_t pid) {
    if (!is_process_alive(pid)) return false;
    bool readable = false;
    std::string name = read_proc_exe_name(static_cast<pid_t>(pid), readable);
    return !readable || names_daemon(name);
}

namespace {

zq::Status<std::string> signal_daemon(std::uint32_t pid, int signal, const char* call) {
    if (pid == 0) return zq::fail(std::string("refusing to terminate pid 0"));
    if (pid > static_cast<std::uint32_t>(INT_MAX)) {
        return zq::fail("refusing to terminate pid " + std::to_string(pid) +
                        ": not a valid process id");
    }
    if (static_cast<pid_t>(pid) == getpid()) {
        return zq::fail("refusing to terminate pid " + std::to_string(pid) +
                        ": it is this process");
    }
    if (!is_daemon_process_alive(pid)) {
        return zq::fail("no such process: pid " + std::to_string(pid));
    }
    if (kill(static_cast<pid_t>(pid), signal) != 0) {
        int err = errno;
        if (err == ESRCH) return zq::fail("no such process: pid " + std::to_string(pid));
        return zq::fail(std::string(call) + " failed for pid " + std::to_string(pid) + ": " +
                        std::generic_category().message(err));
    }
    return zq::ok();
}

}  // namespace

zq::Status<std::string> terminate_process(std::uint32_t pid) {
    return signal_daemon(pid, SIGTERM, "TerminateProcess");
}

zq::Status<std::string> kill_process(std::uint32_t pid) {
    return signal_daemon(pid, SIGKILL, "kill");
}

}  // namespace zq_daemon_process
