#include "zq_desktop/daemon_probe/bootstrap.hpp"

#include "lifecycle_harness.hpp"
#include "zq_daemon_process/process.hpp"
#include "zq_desktop/daemon_probe/probe_client.hpp"

namespace {

using namespace lifecycle_test;
using namespace zq_desktop::daemon_probe;
namespace zdp = zq_daemon_process;
using zq_daemon_client::DaemonConnectionState;

struct Cells {
    zq_daemon_client::SharedConnectionState connection = DaemonConnectionState::create();
    std::shared_ptr<DaemonLaunchKind> kind = std::make_shared<DaemonLaunchKind>();
    std::shared_ptr<DaemonBootstrapStatus> status = std::make_shared<DaemonBootstrapStatus>();
};

void bootstrap(Cells& cells, LifecycleOptions options) {
    run(bootstrap_daemon_in_process(cells.connection, cells.kind, cells.status,
                                    std::move(options)));
}

LifecycleOptions spawning(std::shared_ptr<WaitClock> clock = nullptr) {
    return LifecycleOptions{std::move(clock), stand_in_search()};
}

class BootstrapTest : public ::testing::Test {
  protected:
    void start(FakeDaemonOptions options = {}) {
        daemon_ = start_daemon(std::move(options));
        ASSERT_NE(daemon_, nullptr);
        env_ = std::make_unique<ScopedEnvironment>(daemon_->environment());
        spawned_ = std::make_unique<SpawnedDaemons>(daemon_->data_dir());
    }
    fs::path record(const char* name) const { return daemon_->data_dir() / name; }
    bool original_alive() const {
        return zdp::is_process_alive(static_cast<std::uint32_t>(daemon_->pid()));
    }

    std::unique_ptr<FakeDaemon> daemon_;
    std::unique_ptr<ScopedEnvironment> env_;
    std::unique_ptr<SpawnedDaemons> spawned_;
    Cells cells_;
    LogRecorder logs_;
};

TEST_F(BootstrapTest, AdoptsACompatibleDaemon) {
    start();
    bootstrap(cells_, spawning());
    EXPECT_EQ(cells_.kind->get(), DaemonLaunchKind::kAlreadyRunning);
    EXPECT_FALSE(is_cold_launch(*cells_.kind));
    auto info = cells_.connection->connection_info();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->base_url, daemon_->base_url());
    EXPECT_EQ(info->ws_url, daemon_->base_url().replace(0, 4, "ws") + "/ws");
    EXPECT_EQ(cells_.connection->generation(), 1u);
    EXPECT_FALSE(cells_.status->failure().has_value());
    EXPECT_EQ(spawned_->note_current(), static_cast<std::uint32_t>(daemon_->pid()));
}

TEST_F(BootstrapTest, WaitsForALiveDaemonThatDoesNotAcceptConnectionsYet) {
    start();
    const auto pid = static_cast<std::uint32_t>(daemon_->pid());
    const std::string real = read_text(record("daemon.conn"));
    // The record names the live daemon but a port nobody listens on, for ten virtual seconds.
    write_text(record("daemon.conn"), conn_json(pid, "127.0.0.1", 1, daemon_->token()));
    auto clock = std::make_shared<VirtualClock>();
    clock->on_sleep = [&](auto elapsed) {
        if (elapsed >= std::chrono::seconds(10)) write_text(record("daemon.conn"), real);
    };
    bootstrap(cells_, spawning(clock));
    ASSERT_FALSE(cells_.status->failure().has_value()) << cells_.status->failure()->detail;
    EXPECT_EQ(cells_.kind->get(), DaemonLaunchKind::kAlreadyRunning);
    EXPECT_GE(clock->elapsed(), std::chrono::seconds(10));
    EXPECT_LT(clock->elapsed(), std::chrono::seconds(11));

    // Never answering: the fixed 45-second wait ends the bootstrap.
    Cells later;
    write_text(record("daemon.conn"), conn_json(pid, "127.0.0.1", 1, daemon_->token()));
    auto clock2 = std::make_shared<VirtualClock>();
    bootstrap(later, spawning(clock2));
    auto failure = later.status->failure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind, DaemonBootstrapFailureKind::Unavailable);
    EXPECT_EQ(failure->detail, "daemon startup timed out after 45000ms");
    EXPECT_EQ(later.kind->get(), DaemonLaunchKind::kUndetermined);
}

TEST_F(BootstrapTest, SpawnsADetachedDaemonWhenNoneRuns) {
    start();
    ASSERT_TRUE(daemon_->terminate().has_value());  // leaves an empty data folder behind
    write_text(record(".dezuvov-handover.json"), R"({"target_mode":"service","generation":4})");
    bootstrap(cells_, spawning());
    ASSERT_FALSE(cells_.status->failure().has_value()) << cells_.status->failure()->detail;
    EXPECT_TRUE(is_cold_launch(*cells_.kind));
    auto pid = spawned_->note_current();
    ASSERT_TRUE(pid.has_value());
    EXPECT_TRUE(zdp::is_daemon_process_alive(*pid));
    auto info = cells_.connection->connection_info();
    ASSERT_TRUE(info.has_value());
    // It is not our child (it outlives the shell) and knows the shell started it.
    std::string stat = read_text("/proc/" + std::to_string(*pid) + "/stat");
    auto ppid = std::stol(stat.substr(stat.rfind(')') + 4));
    EXPECT_NE(ppid, getpid());
    auto meta = zdp::read_pid_metadata();
    ASSERT_TRUE(meta && meta->has_value());
    EXPECT_EQ((*meta)->spawned_by, zdp::DaemonSpawnOrigin::Gui);
    // The pending handover's run mode reached the new daemon.
    auto client = build_probe_http_client();
    ASSERT_TRUE(client.has_value());
    auto reply = run((*client)->get(info->base_url + "/__control/info", {}));
    ASSERT_TRUE(reply.has_value());
    auto control = boost::json::parse(reply->body).as_object();
    EXPECT_EQ(control.at("runMode"), "service");
    EXPECT_EQ(control.at("spawnOrigin"), "gui");
    EXPECT_TRUE(logs_.has("spawning daemon to fulfil a pending handover"));
}

TEST_F(BootstrapTest, RefusesANewerDaemonAndLeavesItRunning) {
    start();
    ASSERT_TRUE(daemon_->set_health({{"packageVersion", "1.2.0"}}).has_value());
    bootstrap(cells_, spawning());
    auto failure = cells_.status->failure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind, DaemonBootstrapFailureKind::VersionTooOld);
    EXPECT_EQ(failure->observed_version, std::optional<std::string>("1.2.0"));
    EXPECT_EQ(failure->expected_version, std::optional<std::string>("1.0.0"));
    EXPECT_EQ(failure->detail,
              "refusing to downgrade: running daemon 1.2.0 is newer than this client 1.0.0 "
              "\xE2\x80\x94 restart to converge, or re-upgrade the client");
    EXPECT_EQ(boost::json::serialize(to_json(*failure)),
              R"({"kind":"versionTooOld","detail":")" + failure->detail +
                  R"(","observedVersion":"1.2.0","expectedVersion":"1.0.0"})");
    EXPECT_TRUE(original_alive());
    EXPECT_FALSE(cells_.connection->connection_info().has_value());
    EXPECT_EQ(cells_.kind->get(), DaemonLaunchKind::kUndetermined);
    auto refused =
        logs_.with_message("running daemon is newer than this client; refusing to downgrade it");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].level, diag::Level::Error);
    auto final_log = logs_.with_message("Daemon startup/probe failed during shell bootstrap");
    ASSERT_EQ(final_log.size(), 1u);
    EXPECT_EQ(final_log[0].target, "zq_shell::run");
}

TEST_F(BootstrapTest, ReplacesAnOlderOrDegradedStandaloneDaemon) {
    const boost::json::object cases[] = {{{"packageVersion", "0.9.0"}}, {{"status", "degraded"}}};
    for (const auto& health : cases) {
        SCOPED_TRACE(boost::json::serialize(health));
        Cells cells;
        start();
        const auto old_pid = static_cast<std::uint32_t>(daemon_->pid());
        ASSERT_TRUE(daemon_->set_health(health).has_value());
        bootstrap(cells, spawning());
        ASSERT_FALSE(cells.status->failure().has_value()) << cells.status->failure()->detail;
        EXPECT_TRUE(is_cold_launch(*cells.kind));
        // The old daemon was asked to end and did.
        auto exit = daemon_->terminate();
        ASSERT_TRUE(exit.has_value());
        EXPECT_TRUE(WIFEXITED(*exit) || WIFSIGNALED(*exit));
        auto new_pid = spawned_->note_current();
        ASSERT_TRUE(new_pid.has_value());
        EXPECT_NE(*new_pid, old_pid);
        EXPECT_TRUE(zdp::is_daemon_process_alive(*new_pid));
        spawned_.reset();
        env_.reset();
        daemon_.reset();
    }
}

TEST_F(BootstrapTest, NeverSignalsADaemonHostedInAnotherGui) {
    start();
    const auto pid = static_cast<std::uint32_t>(daemon_->pid());
    ASSERT_TRUE(daemon_->set_health({{"packageVersion", "0.9.0"}}).has_value());
    write_text(record(".daemon-pid"),
               R"({"pid":)" + std::to_string(pid) + R"(,"mode":"in_process","startedAtMs":1})");
    bootstrap(cells_, spawning());
    auto failure = cells_.status->failure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind, DaemonBootstrapFailureKind::Unavailable);
    EXPECT_EQ(failure->detail,
              "incompatible daemon is already running: incompatible in-process daemon (pid " +
                  std::to_string(pid) +
                  ") belongs to another GUI shell; SIGTERM would tear down that GUI \xE2\x80\x94 "
                  "quit it from its tray menu first");
    EXPECT_FALSE(failure->observed_version.has_value());
    EXPECT_TRUE(original_alive());
    EXPECT_EQ(cells_.kind->get(), DaemonLaunchKind::kUndetermined);  // nothing was spawned
}

TEST_F(BootstrapTest, FailsWhenTheOldDaemonKeepsAnsweringAfterTheExitWait) {
    start();
    ASSERT_TRUE(daemon_->set_health({{"packageVersion", "0.9.0"}}).has_value());
    // The process record names a process that has ended: nothing to stop, yet the daemon answers.
    write_text(record(".daemon-pid"), std::to_string(dead_pid()));
    auto clock = std::make_shared<VirtualClock>();
    bootstrap(cells_, spawning(clock));
    auto failure = cells_.status->failure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->detail,
              "incompatible daemon is already running: incompatible daemon did not exit within "
              "1500ms after replacement attempt: daemon packageVersion 0.9.0 does not match shell "
              "packageVersion 1.0.0");
    EXPECT_GE(clock->elapsed(), std::chrono::milliseconds(1500));
    EXPECT_LE(clock->elapsed(), std::chrono::milliseconds(1700));
    EXPECT_TRUE(logs_.has("incompatible daemon PID is stale \xE2\x80\x94 skipping terminate"));
    EXPECT_TRUE(original_alive());
}

TEST_F(BootstrapTest, MissingProcessRecordFallsBackToTheConnectionRecord) {
    start({.args = {"--pid-record", "none"}});
    ASSERT_TRUE(daemon_->set_health({{"packageVersion", "0.9.0"}}).has_value());
    bootstrap(cells_, spawning());
    ASSERT_FALSE(cells_.status->failure().has_value()) << cells_.status->failure()->detail;
    EXPECT_TRUE(logs_.has("daemon PID file missing; trying daemon.conn-based PID lookup"));
    EXPECT_TRUE(logs_.has("found incompatible daemon PID via daemon.conn (PID file missing)"));
    EXPECT_TRUE(daemon_->terminate().has_value());
    spawned_->note_current();
}

TEST_F(BootstrapTest, SpawnFailureIsRecordedAsUnavailable) {
    start();
    ASSERT_TRUE(daemon_->terminate().has_value());
    LifecycleOptions options;
    options.search = {fs::temp_directory_path() / "zq-none" / "morvessa", "", std::nullopt};
    bootstrap(cells_, options);
    auto failure = cells_.status->failure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind, DaemonBootstrapFailureKind::Unavailable);
    EXPECT_EQ(failure->detail, "failed to spawn morvessa-daemon: detached daemon spawn failed");
    EXPECT_FALSE(failure->expected_version.has_value());
    EXPECT_EQ(cells_.kind->get(), DaemonLaunchKind::kUndetermined);
}

}  // namespace
