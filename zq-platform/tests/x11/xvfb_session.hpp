#pragma once
// A private X server (Xvfb) for one test program, optionally with the openbox window manager.
// Tests skip when Xvfb is not installed. Everything is awaited with deadlines, never slept on.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <zq_testing/temp_folder.hpp>

namespace zq_test {

inline std::optional<std::string> find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        auto end = dirs.find(':', start);
        auto dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        auto candidate = std::filesystem::path(dir.empty() ? "." : dir) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return std::nullopt;
}

// This process's environment with `overrides` ("NAME=value") replacing entries of the same name.
inline std::vector<std::string> merged_environment(const std::vector<std::string>& overrides) {
    std::vector<std::string> env;
    auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        bool replaced = false;
        for (const auto& o : overrides) replaced = replaced || name_of(o) == name_of(entry);
        if (!replaced) env.push_back(std::move(entry));
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

class ChildProcess {
  public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { stop(); }

    // Spawns argv with extra environment entries; `keep_fd` stays open in the child.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
               int keep_fd = -1) {
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        auto env_storage = merged_environment(env);
        std::vector<char*> envp;
        envp.reserve(env_storage.size() + 1);
        for (auto& e : env_storage) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        posix_spawn_file_actions_adddup2(&actions, devnull, 2);
        if (keep_fd < 0) posix_spawn_file_actions_adddup2(&actions, devnull, 1);
        int rc = posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(devnull);
        if (rc != 0) pid_ = -1;
        return pid_ > 0;
    }

    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    pid_t pid() const { return pid_; }
    // Takes over a process started elsewhere; stop() ends it.
    void adopt(pid_t pid) { pid_ = pid; }

  private:
    pid_t pid_ = -1;
};

// Starts Xvfb on a display number it picks itself (-displayfd), so parallel tests never collide.
class XvfbSession {
  public:
    XvfbSession() {
        // Without a home of its own the session runs with the caller's.
        try {
            home_folder_.emplace("zq-x11-home");
            home_ = home_folder_->path().string();
        } catch (const std::exception&) {
        }
    }
    ~XvfbSession() {
        wm_.stop();
        server_.stop();
    }

    // Environment for programs started on this display: a private home and XDG folders, so
    // nothing they write lands in the real home.
    std::vector<std::string> private_env() const {
        std::vector<std::string> env{"DISPLAY=" + display_};
        if (home_.empty()) return env;
        std::error_code ignored;
        for (const char* sub : {"config", "cache", "data", "runtime"}) {
            std::filesystem::create_directories(home_ + "/" + sub, ignored);
        }
        std::filesystem::permissions(home_ + "/runtime", std::filesystem::perms::owner_all,
                                     ignored);
        env.push_back("HOME=" + home_);
        env.push_back("XDG_CONFIG_HOME=" + home_ + "/config");
        env.push_back("XDG_CACHE_HOME=" + home_ + "/cache");
        env.push_back("XDG_DATA_HOME=" + home_ + "/data");
        env.push_back("XDG_RUNTIME_DIR=" + home_ + "/runtime");
        return env;
    }

    // Empty error: running. Otherwise why it could not start.
    // `screens` beyond the first become further Xinerama monitors side by side.
    std::string start(int width = 1920, int height = 1080, int screens = 1) {
        auto xvfb = find_program("Xvfb");
        if (!xvfb) return "Xvfb is not installed";
        int fds[2];
        if (pipe(fds) != 0) return "pipe failed";
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::vector<std::string> argv{*xvfb,       "-displayfd", std::to_string(fds[1]),
                                      "-nolisten", "tcp",        "-noreset"};
        for (int i = 0; i < screens; ++i) {
            argv.insert(argv.end(), {"-screen", std::to_string(i), screen});
        }
        if (screens > 1) argv.emplace_back("+xinerama");
        bool ok = server_.start(argv, {}, fds[1]);
        close(fds[1]);
        if (!ok) {
            close(fds[0]);
            return "Xvfb did not start";
        }
        std::string number;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char c;
            auto n = read(fds[0], &c, 1);
            if (n <= 0 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) return "Xvfb did not report its display";
        display_ = ":" + number;
        return {};
    }

    const std::string& display() const { return display_; }

    // Starts openbox on this display; the caller waits for it to manage windows.
    bool start_window_manager() {
        auto openbox = find_program("openbox");
        if (!openbox) return false;
        return wm_.start({*openbox, "--sm-disable"}, private_env());
    }

    void stop_window_manager() { wm_.stop(); }

  private:
    ChildProcess server_;
    ChildProcess wm_;
    std::string display_;
    std::optional<zq_testing::TempFolder> home_folder_;
    std::string home_;
};

}  // namespace zq_test
