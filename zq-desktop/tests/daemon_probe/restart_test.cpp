#include "zq_desktop/daemon_probe/restart.hpp"

#include <boost/asio/use_future.hpp>
#include <thread>

#include "lifecycle_harness.hpp"

namespace {

using namespace lifecycle_test;
using namespace zq_desktop::daemon_probe;
namespace zdp = zq_daemon_process;
using zq_daemon_contract::startup::DaemonStartupStatus;
using zq_daemon_contract::startup::StartupStateDto;
using RestartResult = zq::Result<zq_daemon_client::DaemonConnectionInfo, DaemonStartError>;

LifecycleOptions spawning() {
    return LifecycleOptions{nullptr, stand_in_search()};
}

TEST(RestartGate, AllowsOnlyStatesThatMayBeInterrupted) {
    struct Case {
        bool ready, failed;
        StartupStateDto state;
        bool retry;
        bool allowed;
    };
    const Case cases[] = {
        {true, false, StartupStateDto::Ready, false, true},
        {false, false, StartupStateDto::Upgrading, false, false},
        {false, false, StartupStateDto::Preparing, true, false},
        {false, false, StartupStateDto::RecoveryAvailable, false, false},
        {false, false, StartupStateDto::Failed, true, true},
        {false, false, StartupStateDto::Interrupted, true, true},
        {false, false, StartupStateDto::Failed, false, false},
        {false, true, StartupStateDto::Upgrading, false, true},
    };
    for (const auto& c : cases) {
        DaemonStartupStatus status;
        status.service_ready = c.ready;
        status.service_failed = c.failed;
        status.progress.state = c.state;
        status.progress.allowed_actions.retry = c.retry;
        EXPECT_EQ(restart_gate_allows(status), c.allowed) << static_cast<int>(c.state);
    }
}

class RestartTest : public ::testing::Test {
  protected:
    void start(FakeDaemonOptions options = {}) {
        daemon_ = start_daemon(std::move(options));
        ASSERT_NE(daemon_, nullptr);
        env_ = std::make_unique<ScopedEnvironment>(daemon_->environment());
        spawned_ = std::make_unique<SpawnedDaemons>(daemon_->data_dir());
    }
    std::uint32_t original_pid() const { return static_cast<std::uint32_t>(daemon_->pid()); }

    std::unique_ptr<FakeDaemon> daemon_;
    std::unique_ptr<ScopedEnvironment> env_;
    std::unique_ptr<SpawnedDaemons> spawned_;
    LogRecorder logs_;
};

TEST_F(RestartTest, ConcurrentRestartsRunOneAtATime) {
    start();
    asio::io_context io;
    auto first = asio::co_spawn(io, restart_local_daemon("1.0.0", spawning()), asio::use_future);
    auto second = asio::co_spawn(io, restart_local_daemon("1.0.0", spawning()), asio::use_future);
    io.run();
    RestartResult a = first.get();
    RestartResult b = second.get();
    ASSERT_TRUE(a.has_value()) << a.error().display();
    ASSERT_FALSE(b.has_value());
    EXPECT_EQ(b.error().display(),
              "failed to probe daemon health: daemon restart already in progress");

    auto new_pid = spawned_->note_current();
    ASSERT_TRUE(new_pid.has_value());
    EXPECT_NE(*new_pid, original_pid());
    EXPECT_NE(a->base_url, daemon_->base_url());
    EXPECT_FALSE(zdp::is_process_alive(original_pid()));
    const std::vector<std::string> expected = {
        "restart_local_daemon: sending SIGTERM", "restart_local_daemon: old daemon process exited",
        "restart_local_daemon: spawning new daemon",
        "restart_local_daemon: daemon restarted successfully"};
    std::vector<std::string> seen;
    for (const auto& m : logs_.messages()) {
        if (std::find(expected.begin(), expected.end(), m) != expected.end()) seen.push_back(m);
    }
    EXPECT_EQ(seen, expected);

    // The permit came back: another restart runs.
    auto again = run(restart_local_daemon("1.0.0", spawning()));
    ASSERT_TRUE(again.has_value()) << again.error().display();
    spawned_->note_current();
}

TEST_F(RestartTest, RefusedWhileUpgradingAndThePermitIsReleased) {
    start();
    ASSERT_TRUE(daemon_
                    ->set_data("startup.sequence",
                               boost::json::array{boost::json::object{{"state", "upgrading"},
                                                                      {"serviceReady", false},
                                                                      {"count", 1}},
                                                  boost::json::object{{"state", "ready"}}})
                    .has_value());
    auto refused = run(restart_local_daemon("1.0.0", spawning()));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().display(),
              "failed to probe daemon health: startup cannot be restarted in its current state");
    EXPECT_TRUE(zdp::is_process_alive(original_pid()));

    auto allowed = run(restart_local_daemon("1.0.0", spawning()));
    ASSERT_TRUE(allowed.has_value()) << allowed.error().display();
    spawned_->note_current();
}

TEST_F(RestartTest, WithoutAProcessRecordNothingIsSignalled) {
    start({.args = {"--pid-record", "none"}});
    auto r = run(restart_local_daemon("1.0.0", spawning()));
    ASSERT_TRUE(r.has_value()) << r.error().display();
    // The original still answers, so the wait may end before the new daemon wrote its record.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!spawned_->note_current() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(logs_.has(
        "restart_local_daemon: no PID file \xE2\x80\x94 nothing to stop, spawning fresh daemon"));
    EXPECT_TRUE(zdp::is_process_alive(original_pid()));
}

TEST_F(RestartTest, AStaleInProcessRecordDoesNotBlock) {
    start();
    const auto stale = dead_pid();
    write_text(daemon_->data_dir() / ".daemon-pid",
               R"({"pid":)" + std::to_string(stale) + R"(,"mode":"in_process","startedAtMs":1})");
    auto r = run(restart_local_daemon("1.0.0", spawning()));
    ASSERT_TRUE(r.has_value()) << r.error().display();
    // The original daemon still answers, so the wait may end before the new one wrote its
    // records; wait for them so the new daemon is stopped at the end.
    auto recorded_pid = [&]() -> std::optional<std::uint32_t> {
        auto meta = zdp::read_pid_metadata_at(daemon_->data_dir() / ".daemon-pid");
        if (!meta || !meta->has_value()) return std::nullopt;
        return (*meta)->pid;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (recorded_pid() == stale && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(spawned_->note_current(), std::optional<std::uint32_t>(stale));
    EXPECT_TRUE(logs_.has("restart_local_daemon: PID is stale, spawning fresh daemon"));
}

TEST_F(RestartTest, ALiveInProcessDaemonIsLeftAlone) {
    start();
    const std::string record =
        R"({"pid":)" + std::to_string(original_pid()) + R"(,"mode":"in_process","startedAtMs":1})";
    write_text(daemon_->data_dir() / ".daemon-pid", record);
    auto r = run(restart_local_daemon("1.0.0", spawning()));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, DaemonStartError::Kind::IncompatibleDaemon);
    EXPECT_EQ(r.error().details, "cannot restart in-process daemon (pid " +
                                     std::to_string(original_pid()) +
                                     "); quit the hosting GUI first");
    EXPECT_TRUE(zdp::is_process_alive(original_pid()));
    EXPECT_EQ(read_text(daemon_->data_dir() / ".daemon-pid"), record);
}

}  // namespace
