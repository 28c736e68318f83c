#include "zq_desktop/daemon_probe/probe.hpp"

#include "lifecycle_harness.hpp"
#include "zq_desktop/startup/progress.hpp"

namespace {

using namespace lifecycle_test;
using namespace zq_desktop::daemon_probe;
namespace progress = zq_desktop::startup::progress;
using Kind = HealthProbeOutcome::Kind;

std::shared_ptr<ProbeHttpClient> probe_client() {
    auto client = build_probe_http_client();
    EXPECT_TRUE(client.has_value());
    return *client;
}

HealthProbeOutcome probe() {
    auto client = probe_client();
    return run(probe_daemon_health(*client, SHELL_PACKAGE_VERSION));
}

class ProbeWithoutDaemon : public ::testing::Test {
  protected:
    ProbeWithoutDaemon()
        : env_({{"HOME", home_.path().string()}, {"XDG_DATA_HOME", (home_ / "share").string()}}) {}
    fs::path data_dir() const { return home_ / "share" / "app.morvessa.desktop"; }

    zq_testing::TempFolder home_{"zq-probe"};
    ScopedEnvironment env_;
};

TEST_F(ProbeWithoutDaemon, NoRecordOrDeadProcessIsNotRunning) {
    LogRecorder logs;
    EXPECT_EQ(probe().kind, Kind::NotRunning);
    EXPECT_TRUE(logs.events().empty());

    auto pid = dead_pid();
    write_text(data_dir() / "daemon.conn", conn_json(pid, "127.0.0.1", 9));
    EXPECT_EQ(probe().kind, Kind::NotRunning);
    auto stale =
        logs.with_message("daemon.conn PID is stale \xE2\x80\x94 treating the daemon as absent");
    ASSERT_EQ(stale.size(), 1u);
    EXPECT_EQ(stale[0].level, diag::Level::Info);
    EXPECT_EQ(stale[0].fields.at("pid").to_number<std::uint32_t>(), pid);
}

TEST_F(ProbeWithoutDaemon, UnreadableRecordAndNonIpHostFailTheProbe) {
    write_text(data_dir() / "daemon.conn", "{");
    auto o = probe();
    ASSERT_EQ(o.kind, Kind::ProbeFailed);
    EXPECT_EQ(
        o.error->display(),
        "failed to probe daemon health: failed to resolve daemon HTTP address from connection "
        "file");

    write_text(data_dir() / "daemon.conn",
               conn_json(static_cast<std::uint32_t>(getpid()), "localhost", 9));
    // Our own pid is alive but is not a daemon: the record counts as stale, nothing is contacted.
    EXPECT_EQ(probe().kind, Kind::NotRunning);
}

class ProbeAgainstDaemon : public ::testing::Test {
  protected:
    void SetUp() override {
        daemon_ = start_daemon();
        ASSERT_NE(daemon_, nullptr);
        env_ = std::make_unique<ScopedEnvironment>(daemon_->environment());
    }
    std::unique_ptr<FakeDaemon> daemon_;
    std::unique_ptr<ScopedEnvironment> env_;
};

TEST_F(ProbeAgainstDaemon, HealthVerdicts) {
    struct Case {
        const char* name;
        boost::json::object health;
        Kind kind;
        std::string details;
    };
    const std::string revision = DAEMON_API_REVISION;
    const Case cases[] = {
        {"matching", {}, Kind::Healthy, ""},
        {"recovery required", {{"status", "recovery_required"}}, Kind::Healthy, ""},
        {"degraded",
         {{"status", "degraded"}},
         Kind::Incompatible,
         "daemon reported unhealthy status degraded"},
        {"other status",
         {{"status", "sleepy"}},
         Kind::Incompatible,
         "daemon reported unhealthy status sleepy"},
        {"degraded beats version",
         {{"status", "degraded"}, {"packageVersion", "0.9.0"}},
         Kind::Incompatible,
         "daemon reported unhealthy status degraded"},
        {"blank version",
         {{"packageVersion", "  "}},
         Kind::Incompatible,
         "daemon health response missing packageVersion"},
        {"blank revision",
         {{"apiRevision", ""}},
         Kind::Incompatible,
         "daemon health response missing apiRevision"},
        {"leading blank",
         {{"packageVersion", " 1.0.0"}},
         Kind::Incompatible,
         "daemon packageVersion  1.0.0 does not match shell packageVersion 1.0.0"},
        {"older",
         {{"packageVersion", "0.9.0"}},
         Kind::Incompatible,
         "daemon packageVersion 0.9.0 does not match shell packageVersion 1.0.0"},
        {"revision",
         {{"apiRevision", "v1"}},
         Kind::Incompatible,
         "daemon apiRevision v1 does not match required " + revision},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boost::json::object reset{
            {"status", "ok"}, {"packageVersion", "1.0.0"}, {"apiRevision", revision}};
        for (const auto& [k, v] : c.health) reset[k] = v;
        ASSERT_TRUE(daemon_->set_health(reset).has_value());
        auto o = probe();
        EXPECT_EQ(o.kind, c.kind);
        EXPECT_EQ(o.details, c.details);
        if (c.kind == Kind::Incompatible) {
            EXPECT_EQ(o.observed_version,
                      std::optional<std::string>(reset["packageVersion"].as_string()));
        }
    }
}

TEST_F(ProbeAgainstDaemon, ErrorStatusAndUndecodableReplyAreIncompatibleWithoutVersions) {
    ASSERT_TRUE(
        daemon_->script({{"path", "/health"}, {"status", 503}, {"body", "{}"}, {"times", 1}})
            .has_value());
    auto o = probe();
    ASSERT_EQ(o.kind, Kind::Incompatible);
    EXPECT_EQ(o.details, "daemon health probe returned HTTP 503 Service Unavailable");
    EXPECT_FALSE(o.observed_version.has_value());

    ASSERT_TRUE(daemon_
                    ->script({{"path", "/health"},
                              {"status", 200},
                              {"body", R"({"data":{"status":"ok"},"ts":1})"},
                              {"times", 1}})
                    .has_value());
    o = probe();
    ASSERT_EQ(o.kind, Kind::Incompatible);
    EXPECT_EQ(o.details, "failed to decode daemon health response: missing field `packageVersion`");

    // The readiness wait stops at once on an incompatible answer.
    ASSERT_TRUE(
        daemon_->script({{"path", "/health"}, {"status", 503}, {"body", "{}"}, {"times", 1}})
            .has_value());
    auto clock = std::make_shared<VirtualClock>();
    auto client = probe_client();
    auto waited = run(progress::wait_for_daemon_startup(*client, "1.0.0", std::chrono::seconds(45),
                                                        std::chrono::milliseconds(200), clock));
    ASSERT_FALSE(waited.has_value());
    EXPECT_EQ(waited.error().display(),
              "incompatible daemon is already running: daemon health probe returned HTTP 503 "
              "Service Unavailable");
    EXPECT_EQ(clock->sleeps(), 0);
}

TEST_F(ProbeAgainstDaemon, ADaemonThatNeverAnswersCountsAsNotRunning) {
    ASSERT_TRUE(daemon_->script({{"path", "/health"}, {"hang", true}}).has_value());
    EXPECT_EQ(probe().kind, Kind::NotRunning);
}

TEST_F(ProbeAgainstDaemon, StartupStatusOnlyFromLoopback) {
    auto client = probe_client();
    auto status = run(progress::fetch_daemon_startup_status(*client));
    ASSERT_TRUE(status.has_value()) << status.error().chain();
    ASSERT_TRUE(status->has_value());
    EXPECT_TRUE((*status)->service_ready);
    EXPECT_EQ((*status)->package_version, "1.0.0");

    const auto record = daemon_->data_dir() / "daemon-startup.conn";
    const auto pid = static_cast<std::uint32_t>(daemon_->pid());
    write_text(record, conn_json(pid, "10.0.0.5", daemon_->port(), daemon_->token()));
    status = run(progress::fetch_daemon_startup_status(*client));
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().message(), "startup address is not loopback");

    // Another loopback address is contacted; nobody listens there, so there is no status.
    write_text(record, conn_json(pid, "127.0.0.2", daemon_->port(), daemon_->token()));
    status = run(progress::fetch_daemon_startup_status(*client));
    ASSERT_TRUE(status.has_value()) << status.error().chain();
    EXPECT_FALSE(status->has_value());

    // A wrong bearer token is rejected by the daemon.
    write_text(record, conn_json(pid, "127.0.0.1", daemon_->port(), "wrong"));
    status = run(progress::fetch_daemon_startup_status(*client));
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().message(), "startup status request rejected");

    fs::remove(record);
    status = run(progress::fetch_daemon_startup_status(*client));
    ASSERT_TRUE(status.has_value());
    EXPECT_FALSE(status->has_value());
}

// A daemon that serves its start-up status but has not written its connection record yet.
class ReadinessWait : public ::testing::Test {
  protected:
    void start(boost::json::array sequence) {
        FakeDaemonOptions options;
        options.args = {"--no-conn-record"};
        options.env["ZQ_FAKE_DAEMON_STARTUP"] = boost::json::serialize(sequence);
        daemon_ = start_daemon(options);
        ASSERT_NE(daemon_, nullptr);
        env_ = std::make_unique<ScopedEnvironment>(daemon_->environment());
    }
    zq::Status<DaemonStartError> wait() {
        auto client = probe_client();
        return run(progress::wait_for_daemon_startup(*client, "1.0.0", std::chrono::seconds(45),
                                                     std::chrono::milliseconds(200), clock_));
    }
    std::unique_ptr<FakeDaemon> daemon_;
    std::unique_ptr<ScopedEnvironment> env_;
    std::shared_ptr<VirtualClock> clock_ = std::make_shared<VirtualClock>();
};

TEST_F(ReadinessWait, KeepsWaitingWhileTheDaemonReportsProgress) {
    // Upgrading for three virtual minutes, far past the 45-second time-out, then ready.
    start({boost::json::object{{"state", "upgrading"}, {"count", 900}, {"serviceReady", false}},
           boost::json::object{{"state", "ready"}}});
    clock_->on_sleep = [&](auto elapsed) {
        if (elapsed >= std::chrono::minutes(3) &&
            !fs::exists(daemon_->data_dir() / "daemon.conn")) {
            write_text(daemon_->data_dir() / "daemon.conn",
                       read_text(daemon_->data_dir() / "daemon-startup.conn"));
        }
    };
    auto r = wait();
    ASSERT_TRUE(r.has_value()) << r.error().display();
    EXPECT_GE(clock_->elapsed(), std::chrono::minutes(3));
}

TEST_F(ReadinessWait, TimesOutFortyFiveSecondsAfterTheLastProgress) {
    start({});
    fs::remove(daemon_->data_dir() / "daemon-startup.conn");
    auto r = wait();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, DaemonStartError::Kind::StartupTimeout);
    EXPECT_EQ(r.error().display(), "daemon startup timed out after 45000ms");
    EXPECT_GE(clock_->elapsed(), std::chrono::seconds(45));
    EXPECT_LE(clock_->elapsed(), std::chrono::milliseconds(45200));
}

TEST_F(ReadinessWait, ProgressRenewsTheDeadlineThenSilenceEndsIt) {
    start({boost::json::object{{"state", "preparing"}, {"serviceReady", false}}});
    clock_->on_sleep = [&](auto elapsed) {
        // After one virtual minute the daemon stops publishing its status.
        if (elapsed >= std::chrono::minutes(1))
            fs::remove(daemon_->data_dir() / "daemon-startup.conn");
    };
    auto r = wait();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, DaemonStartError::Kind::StartupTimeout);
    EXPECT_GE(clock_->elapsed(), std::chrono::seconds(60 + 44));
    EXPECT_LE(clock_->elapsed(), std::chrono::seconds(60 + 46));
}

TEST_F(ReadinessWait, NewerVersionIsRefusedAndFailureEndsTheWait) {
    start({boost::json::object{
        {"state", "starting_services"}, {"packageVersion", "1.1.0"}, {"serviceReady", false}}});
    auto r = wait();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, DaemonStartError::Kind::RefusedNewerDaemon);
    EXPECT_EQ(r.error().observed, "1.1.0");
    EXPECT_EQ(r.error().expected, "1.0.0");

    ASSERT_TRUE(
        daemon_
            ->set_data("startup.sequence", boost::json::array{boost::json::object{
                                               {"state", "failed"}, {"serviceReady", false}}})
            .has_value());
    r = wait();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().display(),
              "failed to probe daemon health: daemon startup did not complete; see startup status");
}

}  // namespace
