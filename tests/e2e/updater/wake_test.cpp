#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <zq_platform/sleep_monitor.hpp>
#include <zq_testing/eventually.hpp>
#include <zq_testing/log_capture.hpp>

#include "private_bus.hpp"
#include "updater/scheduler.hpp"

namespace asio = boost::asio;
namespace zu = zq_shell::updater;
using zq_platform::SleepTransition;

namespace {

// zq-fake-logind on the test's bus, told what to send over its standard input.
class FakeLogind {
  public:
    explicit FakeLogind(const std::string& bus_address) {
        int to_child[2];
        int from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
        const char* bin = std::getenv("ZQ_TEST_BIN_DIR");
        const std::string program = std::string(bin ? bin : ".") + "/zq-fake-logind";
        pid_ = fork();
        if (pid_ == 0) {
            dup2(to_child[0], 0);
            dup2(from_child[1], 1);
            close(to_child[1]);
            close(from_child[0]);
            setenv("DBUS_SESSION_BUS_ADDRESS", bus_address.c_str(), 1);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(to_child[0]);
        close(from_child[1]);
        input_ = to_child[1];
        output_ = fdopen(from_child[0], "r");
        ready_ = read_line() == "ready";
    }
    ~FakeLogind() {
        if (input_ >= 0) close(input_);
        if (output_) (void)fclose(output_);  // only read from: nothing to lose in closing it
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool ready() const { return ready_; }
    // Returns once the signal has left the stand-in.
    bool send(const std::string& command) {
        const std::string line = command + "\n";
        if (write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return false;
        return read_line() == "sent";
    }

  private:
    std::string read_line() {
        char buffer[128];
        if (!output_ || !fgets(buffer, sizeof buffer, output_)) return {};
        std::string line = buffer;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        return line;
    }
    pid_t pid_ = -1;
    int input_ = -1;
    FILE* output_ = nullptr;
    bool ready_ = false;
};

struct Transitions {
    std::mutex mutex;
    std::vector<SleepTransition> seen;
    zq_platform::SleepCallback callback() {
        return [this](SleepTransition t) {
            std::lock_guard lock(mutex);
            seen.push_back(t);
        };
    }
    std::vector<SleepTransition> get() {
        std::lock_guard lock(mutex);
        return seen;
    }
};

}  // namespace

TEST(LogindSleepMonitor, HearsOnlyLogindItself) {
    zq_e2e::PrivateBus bus;
    if (!bus.ok()) GTEST_SKIP() << "dbus-daemon is not available";
    FakeLogind logind(bus.address());
    ASSERT_TRUE(logind.ready());
    Transitions transitions;
    auto monitor = zq_platform::watch_logind_sleep(transitions.callback(), {bus.address()});
    ASSERT_TRUE(monitor) << monitor.error();

    ASSERT_TRUE(logind.send("sleep"));
    ASSERT_TRUE(zq_testing::eventually([&] { return transitions.get().size() == 1; }));
    // Another peer on the bus cannot fake a wake.
    ASSERT_TRUE(logind.send("rogue"));
    ASSERT_TRUE(logind.send("resume"));
    ASSERT_TRUE(logind.send("sleep"));
    ASSERT_TRUE(zq_testing::eventually([&] { return transitions.get().size() >= 3; }));
    EXPECT_EQ(transitions.get(),
              (std::vector<SleepTransition>{SleepTransition::Suspending, SleepTransition::Resumed,
                                            SleepTransition::Suspending}));

    // Gone with the monitor.
    monitor->reset();
    ASSERT_TRUE(logind.send("resume"));
    EXPECT_EQ(transitions.get().size(), 3u);
}

TEST(UpdateWake, AResumeFromLogindWakesTheSchedulerOnce) {
    zq_e2e::PrivateBus bus;
    if (!bus.ok()) GTEST_SKIP() << "dbus-daemon is not available";
    FakeLogind logind(bus.address());
    ASSERT_TRUE(logind.ready());
    zq_testing::LogCapture logs("update_scheduler=trace");

    asio::io_context io;
    auto guard = asio::make_work_guard(io);
    std::thread runner([&] { io.run(); });
    auto wake = zu::make_wake_channel(io.get_executor());
    auto monitor = zq_platform::watch_logind_sleep(
        [wake](SleepTransition t) {
            zu::power_resume_callback(wake.get(), t == SleepTransition::Resumed
                                                      ? zu::kPowerResumeSuspend
                                                      : zu::kPowerSuspend);
        },
        {bus.address()});
    ASSERT_TRUE(monitor) << monitor.error();

    struct Completed : zu::SetupStateProvider {
        asio::awaitable<zq::Result<bool, std::string>> has_completed() override { co_return true; }
    };
    std::atomic<int> iterations{0};
    std::atomic<std::uint64_t> last_check{zu::now_unix_secs() - 7200};
    zq_desktop::task_registry::CancellationToken token;
    zu::SchedulerInputs inputs;
    inputs.detect_install_kind = []() -> asio::awaitable<zq::Result<zu::InstallKind, std::string>> {
        co_return zu::InstallKind::AppImage;
    };
    inputs.setup = std::make_shared<Completed>();
    inputs.run_iteration = [&](zu::InstallKind) -> asio::awaitable<zu::IterationOutcome> {
        ++iterations;
        co_return zu::IterationOutcome::Success;
    };
    inputs.wake = wake;
    inputs.last_check_at = [&] { return last_check.load(); };
    inputs.token = token;
    auto done = asio::co_spawn(io, zu::run_update_scheduler(std::move(inputs)), asio::use_future);

    ASSERT_TRUE(zq_testing::eventually([&] { return iterations == 1; }));
    ASSERT_TRUE(logind.send("sleep"));
    ASSERT_TRUE(logind.send("resume"));
    ASSERT_TRUE(zq_testing::eventually([&] { return iterations == 2; }));
    EXPECT_EQ(logs.count("native wake source fired; running update check"), 1u);

    // Checked just now: the next resume is heard and skipped.
    last_check = zu::now_unix_secs();
    ASSERT_TRUE(logind.send("resume"));
    ASSERT_TRUE(zq_testing::eventually([&] {
        return logs.count("native wake source fired but checked recently; skipping") == 1;
    }));
    EXPECT_EQ(iterations, 2);
    EXPECT_EQ(logs.count("native wake source fired; running update check"), 1u);

    token.cancel();
    done.get();
    guard.reset();
    runner.join();
    EXPECT_TRUE(logs.logged({"exited main loop"}));
}
