#pragma once
// Shared pieces of the lifecycle tests: running a coroutine to its end, a virtual clock, a log
// recorder, and a temporary home whose records the code under test and any daemon it starts share.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "zq_daemon_process/diag.hpp"
#include "zq_daemon_process/process.hpp"
#include "zq_daemon_process/records.hpp"
#include "zq_desktop/daemon_probe/wait_clock.hpp"
#include "zq_testing/environment.hpp"
#include "zq_testing/files.hpp"
#include "zq_testing/temp_folder.hpp"

namespace lifecycle_test {

namespace asio = boost::asio;
namespace diag = zq_daemon_process::diag;
namespace fs = std::filesystem;

// Runs the awaitable on a fresh io_context until it completes.
template <class T>
T run(asio::awaitable<T> op) {
    asio::io_context io;
    auto future = asio::co_spawn(io, std::move(op), asio::use_future);
    io.run();
    return future.get();
}

// Sleeps advance virtual time at once; `on_sleep` lets a test act at a given virtual moment.
class VirtualClock final : public zq_desktop::daemon_probe::WaitClock {
  public:
    time_point now() override { return now_; }
    asio::awaitable<void> sleep(duration d) override {
        now_ += d;
        ++sleeps_;
        if (on_sleep) on_sleep(elapsed());
        co_return;
    }
    duration elapsed() const { return now_ - time_point{}; }
    int sleeps() const { return sleeps_; }
    std::function<void(duration)> on_sleep;

  private:
    time_point now_{};
    int sleeps_ = 0;
};

class LogRecorder {
  public:
    LogRecorder() {
        old_ = diag::set_sink([this](const diag::Event& e) {
            std::lock_guard lock(mutex_);
            events_.push_back(e);
        });
    }
    ~LogRecorder() { diag::set_sink(old_); }
    std::vector<diag::Event> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<diag::Event> with_message(const std::string& message) const {
        std::vector<diag::Event> out;
        for (auto& e : events()) {
            if (e.message == message) out.push_back(e);
        }
        return out;
    }
    bool has(const std::string& message) const { return !with_message(message).empty(); }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (auto& e : events()) out.push_back(e.message);
        return out;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<diag::Event> events_;
    diag::Sink old_;
};

// Points this process (and whatever it spawns) at `env`'s HOME and XDG folders; restores on exit.
// The daemon's record paths are cached per process, so the cache is dropped on both edges.
class ScopedEnvironment {
  public:
    explicit ScopedEnvironment(const std::map<std::string, std::string>& env) : vars_(env) {
        zq_daemon_process::testing::reset_pid_path_cache();
    }

  private:
    struct ResetOnExit {
        ResetOnExit() = default;
        ResetOnExit(const ResetOnExit&) = delete;
        ResetOnExit& operator=(const ResetOnExit&) = delete;
        ~ResetOnExit() { zq_daemon_process::testing::reset_pid_path_cache(); }
    };
    ResetOnExit reset_on_exit_;  // declared first: runs after the variables are back
    zq_testing::ScopedEnvironment vars_;
};

using zq_testing::read_text;
using zq_testing::write_text;

using FakeDaemon = fake_daemon::testing::FakeDaemonProcess;
using FakeDaemonOptions = fake_daemon::testing::FakeDaemonOptions;

inline std::unique_ptr<FakeDaemon> start_daemon(FakeDaemonOptions options = {}) {
    auto daemon = FakeDaemon::start(std::move(options));
    if (!daemon) {
        ADD_FAILURE() << "stand-in daemon did not start: " << daemon.error();
        return nullptr;
    }
    return std::move(*daemon);
}

// A pid that is certainly not running: a child that has ended and been reaped.
inline std::uint32_t dead_pid() {
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    int status = 0;
    waitpid(pid, &status, 0);
    return static_cast<std::uint32_t>(pid);
}

inline std::string conn_json(std::uint32_t pid, const std::string& host, std::uint16_t port,
                             const std::string& token = "t") {
    return R"({"format":1,"host":")" + host + R"(","port":)" + std::to_string(port) +
           R"(,"token":")" + token + R"(","pid":)" + std::to_string(pid) + R"(,"startedAtMs":1})";
}

}  // namespace lifecycle_test

namespace lifecycle_test {

// The folder holding the stand-in daemon's executable, searched as PATH by spawning tests.
inline std::string stand_in_bin_dir() {
    return fs::path(ZQ_FAKE_DAEMON_PATH).parent_path().string();
}

// Where spawning tests look for `dezuvov`: only the stand-in's folder, never beside the test.
inline zq_daemon_process::BinarySearch stand_in_search() {
    return {fs::temp_directory_path() / "zq-no-sibling" / "morvessa", stand_in_bin_dir(),
            std::nullopt};
}

// Stops every daemon a test caused to be spawned (they are not our children).
class SpawnedDaemons {
  public:
    explicit SpawnedDaemons(fs::path data_dir) : data_dir_(std::move(data_dir)) {}
    ~SpawnedDaemons() {
        note_current();
        for (auto pid : pids_) {
            if (pid > 0) kill(static_cast<pid_t>(pid), SIGKILL);
        }
    }
    // Remembers the daemon the process record names right now.
    std::optional<std::uint32_t> note_current() {
        auto meta = zq_daemon_process::read_pid_metadata_at(data_dir_ / ".daemon-pid");
        if (!meta || !meta->has_value()) return std::nullopt;
        pids_.push_back((*meta)->pid);
        return (*meta)->pid;
    }
    void keep_out(std::uint32_t pid) { std::erase(pids_, pid); }

  private:
    fs::path data_dir_;
    std::vector<std::uint32_t> pids_;
};

}  // namespace lifecycle_test
