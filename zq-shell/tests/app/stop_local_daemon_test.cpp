// The exit-time stop of the local daemon against the real stand-in daemon: only a standalone daemon
// named by a readable process record is signalled; every other record leaves it running.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <zq_daemon_process/process.hpp>
#include <zq_daemon_process/records.hpp>
#include <zq_observability/pipeline.hpp>

#include "app/quit.hpp"

namespace {

namespace fs = std::filesystem;
namespace obs = zq_observability;
namespace zdp = zq_daemon_process;
using fake_daemon::testing::FakeDaemonOptions;
using fake_daemon::testing::FakeDaemonProcess;

class LogLines {
  public:
    LogLines() {
        obs::PipelineConfig config;
        config.console_filter = *obs::Filter::parse("trace");
        config.file_filter = *obs::Filter::parse("off");
        config.console = [this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        };
        pipeline_ = std::make_shared<obs::Pipeline>(std::move(config));
        installed_ = bool(obs::install_default(pipeline_));
    }
    ~LogLines() { obs::uninstall_default(pipeline_.get()); }
    bool installed() const { return installed_; }
    // The line carrying `message`, or empty.
    std::string line(const std::string& message) const {
        std::lock_guard lock(mutex_);
        for (const auto& l : lines_)
            if (l.find(message) != std::string::npos) return l;
        return {};
    }
    bool any_containing(const std::string& text) const { return count(text) > 0; }
    std::size_t count(const std::string& text) const {
        std::lock_guard lock(mutex_);
        std::size_t n = 0;
        for (const auto& l : lines_)
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::shared_ptr<obs::Pipeline> pipeline_;
    bool installed_ = false;
};

constexpr const char* kSent = "full-quit: sent SIGTERM to local daemon";
constexpr const char* kRefused =
    "full-quit: daemon is a legacy in-process GUI worker — refusing to signal";
constexpr const char* kStale = "full-quit: daemon PID is stale — nothing to stop";
constexpr const char* kUnreadable =
    "full-quit: failed to read daemon pid metadata; leaving daemon running";

class StopLocalDaemon : public ::testing::Test {
  protected:
    void TearDown() override {
        zdp::set_data_root_resolver({});
        zdp::testing::reset_pid_path_cache();
    }

    // Starts the stand-in and points the shell's record readers at its data folder.
    std::unique_ptr<FakeDaemonProcess> start(std::vector<std::string> args) {
        FakeDaemonOptions options;
        options.args = std::move(args);
        options.env = {{"ZQ_DAEMON_SPAWN_ORIGIN", "gui"}};
        auto daemon = FakeDaemonProcess::start(std::move(options));
        EXPECT_TRUE(daemon) << (daemon ? "" : daemon.error());
        if (!daemon) return nullptr;
        zdp::set_data_root_resolver([dir = (*daemon)->data_dir()] { return std::optional(dir); });
        zdp::testing::reset_pid_path_cache();
        return std::move(*daemon);
    }

    static bool answers(const FakeDaemonProcess& daemon) {
        auto reply = daemon.request("GET", "/health");
        return reply && reply->status == 200;
    }

    LogLines logs;
};

TEST_F(StopLocalDaemon, AStandaloneDaemonIsSentSigtermAndEnds) {
    ASSERT_TRUE(logs.installed());
    auto daemon = start({});
    ASSERT_TRUE(daemon);
    const auto pid = daemon->pid();

    EXPECT_TRUE(zq_shell::lightweight::stop_local_daemon());
    const auto line = logs.line(kSent);
    EXPECT_NE(line.find(std::to_string(pid)), std::string::npos) << line;
    EXPECT_NE(line.find("gui"), std::string::npos) << "the record's origin: " << line;
    // It ends on its own: the terminate below finds a process that already exited cleanly.
    auto status = daemon->terminate();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_FALSE(fs::exists(daemon->data_dir() / ".daemon-pid"));
}

TEST_F(StopLocalDaemon, AnInProcessDaemonIsRefusedLoggedAndLeftRunning) {
    ASSERT_TRUE(logs.installed());
    auto daemon = start({"--pid-mode", "in_process"});
    ASSERT_TRUE(daemon);

    EXPECT_FALSE(zq_shell::lightweight::stop_local_daemon());
    const auto line = logs.line(kRefused);
    ASSERT_FALSE(line.empty());
    EXPECT_NE(line.find(std::to_string(daemon->pid())), std::string::npos) << line;
    EXPECT_FALSE(logs.any_containing(kSent));
    EXPECT_TRUE(zdp::is_process_alive(static_cast<std::uint32_t>(daemon->pid())));
    EXPECT_TRUE(answers(*daemon)) << "the daemon was signalled";
}

TEST_F(StopLocalDaemon, AStalePidIsNotSignalled) {
    ASSERT_TRUE(logs.installed());
    // A daemon that crashed leaves its records behind.
    auto daemon = start({"--keep-records"});
    ASSERT_TRUE(daemon);
    const auto pid = daemon->pid();
    daemon->kill_hard();
    ASSERT_TRUE(fs::exists(daemon->data_dir() / ".daemon-pid"));

    EXPECT_FALSE(zq_shell::lightweight::stop_local_daemon());
    const auto line = logs.line(kStale);
    ASSERT_FALSE(line.empty());
    EXPECT_NE(line.find(std::to_string(pid)), std::string::npos) << line;
    EXPECT_NE(line.find("process is not running"), std::string::npos) << line;
    EXPECT_FALSE(logs.any_containing(kSent));
}

TEST_F(StopLocalDaemon, AnUnreadableRecordLeavesTheDaemonRunning) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
    } cases[] = {
        {"not JSON", [](const fs::path& p) { std::ofstream(p, std::ios::trunc) << "{\"pid\": "; }},
        {"a folder in its place",
         [](const fs::path& p) {
             fs::remove(p);
             fs::create_directory(p);
         }},
    };
    ASSERT_TRUE(logs.installed());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto warned_before = logs.count(kUnreadable);
        auto daemon = start({});
        ASSERT_TRUE(daemon);
        const auto record = daemon->data_dir() / ".daemon-pid";
        c.spoil(record);

        EXPECT_FALSE(zq_shell::lightweight::stop_local_daemon());
        EXPECT_EQ(logs.count(kUnreadable), warned_before + 1);
        EXPECT_FALSE(logs.any_containing(kSent));
        EXPECT_TRUE(answers(*daemon)) << "the daemon was signalled";
        std::error_code ec;
        fs::remove_all(record, ec);
    }
}

TEST_F(StopLocalDaemon, NoRecordIsNothingToStop) {
    ASSERT_TRUE(logs.installed());
    auto daemon = start({"--pid-record", "none"});
    ASSERT_TRUE(daemon);
    EXPECT_FALSE(zq_shell::lightweight::stop_local_daemon());
    EXPECT_FALSE(logs.any_containing("full-quit:"));
    EXPECT_TRUE(answers(*daemon));
}

}  // namespace
