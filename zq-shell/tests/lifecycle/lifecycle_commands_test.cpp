#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <zq_json/write.hpp>

#include "commands/restart.hpp"
#include "commands/startup.hpp"
#include "lifecycle_harness.hpp"

namespace {

using namespace lifecycle_test;
// The lifecycle commands' operations and the application link they work through.
namespace lc {
using namespace zq_shell::lifecycle;
using namespace zq_shell::commands::restart;
using namespace zq_shell::commands::startup;
using zq_shell::commands::error::CommandError;
}  // namespace lc
namespace probe = zq_desktop::daemon_probe;
using zq_daemon_client::DaemonConnectionState;

// Records what the commands ask of the application, in order, with the moment it happened.
class RecordingShell final : public lc::LifecycleShell {
  public:
    zq::Status<std::string> emit_to_all(const std::string& event,
                                        const boost::json::value& payload) override {
        std::lock_guard lock(mutex);
        calls.push_back(event + " " + boost::json::serialize(payload));
        times.push_back(std::chrono::steady_clock::now());
        return zq::ok();
    }
    asio::awaitable<zq::Status<std::string>> restart_application() override {
        {
            std::lock_guard lock(mutex);
            calls.emplace_back("restart_application");
            times.push_back(std::chrono::steady_clock::now());
        }
        restarted = true;
        co_return restart_outcome;
    }
    void mark(std::string what) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(what));
        times.push_back(std::chrono::steady_clock::now());
    }
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<std::chrono::steady_clock::time_point> times;
    std::atomic<bool> restarted{false};
    zq::Status<std::string> restart_outcome = zq::ok();
};

zq_daemon_client::DaemonConnectionInfo connection_of(const FakeDaemon& daemon) {
    return {daemon.base_url(), daemon.ws_url(), daemon.token(),
            static_cast<std::uint32_t>(getpid())};
}

std::vector<std::string> paths_received(const FakeDaemon& daemon) {
    std::vector<std::string> out;
    auto recorded = daemon.requests();
    if (!recorded) return out;
    for (const auto& r : *recorded) {
        std::string path(r.as_object().at("path").as_string());
        if (path != "/auth/connect")
            out.push_back(std::string(r.as_object().at("method").as_string()) + " " + path);
    }
    return out;
}

class LifecycleCommands : public ::testing::Test {
  protected:
    void start(FakeDaemonOptions options = {}) {
        daemon_ = start_daemon(std::move(options));
        ASSERT_NE(daemon_, nullptr);
        env_ = std::make_unique<ScopedEnvironment>(daemon_->environment());
        spawned_ = std::make_unique<SpawnedDaemons>(daemon_->data_dir());
    }
    probe::LifecycleOptions spawning() const { return {nullptr, stand_in_search()}; }

    std::unique_ptr<FakeDaemon> daemon_;
    std::unique_ptr<ScopedEnvironment> env_;
    std::unique_ptr<SpawnedDaemons> spawned_;
    zq_daemon_client::SharedConnectionState connection_ = DaemonConnectionState::create();
    std::shared_ptr<probe::DaemonBootstrapStatus> bootstrap_ =
        std::make_shared<probe::DaemonBootstrapStatus>();
    RecordingShell shell_;
    LogRecorder logs_;
};

TEST_F(LifecycleCommands, RestartDaemonAnnouncesSwitchesAndRecovers) {
    start();
    connection_->set(connection_of(*daemon_));
    bootstrap_->record({probe::DaemonBootstrapFailureKind::Unavailable, "earlier", {}, {}});
    const auto generation = connection_->generation();

    asio::io_context io;
    auto reply = asio::co_spawn(
        io,
        [&]() -> asio::awaitable<zq::Status<lc::CommandError>> {
            auto r = co_await lc::restart_daemon(shell_, connection_, bootstrap_, spawning());
            shell_.mark("reply");
            co_return r;
        },
        asio::use_future);
    // The recovery runs on after the reply: keep the loop until its last request is logged.
    while (!logs_.has("post-restart lifecycle boot completed") &&
           !logs_.has("post-restart lifecycle retry failed")) {
        if (io.run_one_for(std::chrono::seconds(30)) == 0) break;
    }
    io.run_for(std::chrono::milliseconds(1));
    auto result = reply.get();
    ASSERT_TRUE(result.has_value())
        << zq_shell::commands::error::format_command_error(result.error());

    EXPECT_EQ(shell_.calls,
              (std::vector<std::string>{"app://shutting-down null",
                                        "app://daemon-connection-changed null", "reply"}));
    EXPECT_GE(shell_.times[1] - shell_.times[0], std::chrono::milliseconds(100));
    auto info = connection_->connection_info();
    ASSERT_TRUE(info.has_value());
    EXPECT_NE(info->base_url, daemon_->base_url());
    EXPECT_EQ(connection_->generation(), generation + 1);
    EXPECT_FALSE(bootstrap_->failure().has_value());
    EXPECT_TRUE(logs_.has("daemon restarted and connection state refreshed"));
    // The new daemon unlocks from the keyring, then boots.
    EXPECT_TRUE(logs_.has("encryption re-unlocked after daemon restart"));
    EXPECT_TRUE(logs_.has("post-restart lifecycle boot completed"));
    spawned_->note_current();
}

TEST_F(LifecycleCommands, RestartDaemonRefusedWhileUpgradingChangesNothing) {
    start();
    connection_->set(connection_of(*daemon_));
    bootstrap_->record({probe::DaemonBootstrapFailureKind::Unavailable, "earlier", {}, {}});
    ASSERT_TRUE(
        daemon_
            ->set_data("startup.sequence", boost::json::array{boost::json::object{
                                               {"state", "upgrading"}, {"serviceReady", false}}})
            .has_value());
    auto result = run(lc::restart_daemon(shell_, connection_, bootstrap_, spawning()));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(
        boost::json::serialize(zq_shell::commands::error::command_error_to_json(result.error())),
        R"({"code":"InternalError","message":"daemon restart failed"})");
    EXPECT_EQ(shell_.calls, (std::vector<std::string>{"app://shutting-down null"}));
    EXPECT_EQ(connection_->connection_info()->base_url, daemon_->base_url());
    EXPECT_EQ(connection_->generation(), 1u);
    ASSERT_TRUE(bootstrap_->failure().has_value());
    EXPECT_EQ(bootstrap_->failure()->detail, "earlier");
}

TEST_F(LifecycleCommands, TwoRestartCommandsTogetherRunOneRestart) {
    start();
    connection_->set(connection_of(*daemon_));
    RecordingShell other;
    asio::io_context io;
    auto a = asio::co_spawn(io, lc::restart_daemon(shell_, connection_, bootstrap_, spawning()),
                            asio::use_future);
    auto b = asio::co_spawn(io, lc::restart_daemon(other, connection_, bootstrap_, spawning()),
                            asio::use_future);
    io.run_for(std::chrono::seconds(60));
    auto ra = a.get();
    auto rb = b.get();
    ASSERT_NE(ra.has_value(), rb.has_value());
    const auto& failed = ra.has_value() ? rb : ra;
    EXPECT_EQ(failed.error().message(), "daemon restart failed");
    RecordingShell& loser = ra.has_value() ? other : shell_;
    RecordingShell& winner = ra.has_value() ? shell_ : other;
    EXPECT_EQ(loser.calls, (std::vector<std::string>{"app://shutting-down null"}));
    EXPECT_EQ(winner.calls, (std::vector<std::string>{"app://shutting-down null",
                                                      "app://daemon-connection-changed null"}));
    spawned_->note_current();
}

TEST_F(LifecycleCommands, TrayRestartDuringADaemonRestartStillRestartsTheShell) {
    start();
    connection_->set(connection_of(*daemon_));
    asio::io_context io;
    RecordingShell tray_shell;
    bool tray_started = false;
    // The tray's Restart arrives while the command's restart is stopping the old daemon.
    std::vector<diag::Event> seen;
    std::mutex seen_mutex;
    auto previous = diag::set_sink([&](const diag::Event& e) {
        {
            std::lock_guard lock(seen_mutex);
            seen.push_back(e);
        }
        if (e.message == "restart_local_daemon: sending SIGTERM" && !tray_started) {
            tray_started = true;
            asio::co_spawn(io, lc::full_restart(tray_shell, spawning()), asio::detached);
        }
    });
    auto reply = asio::co_spawn(io, lc::restart_daemon(shell_, connection_, bootstrap_, spawning()),
                                asio::use_future);
    while (!tray_shell.restarted ||
           reply.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        if (io.run_one_for(std::chrono::seconds(30)) == 0) break;
    }
    io.stop();
    diag::set_sink(previous);
    ASSERT_TRUE(reply.get().has_value());
    EXPECT_TRUE(tray_started);
    EXPECT_TRUE(tray_shell.restarted);
    const diag::Event* warning = nullptr;
    for (const auto& e : seen) {
        if (e.message.rfind("full restart: daemon restart failed; restarting GUI anyway", 0) == 0)
            warning = &e;
    }
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->level, diag::Level::Warn);
    EXPECT_NE(std::string(warning->fields.at("error").as_string())
                  .find("daemon restart already in progress"),
              std::string::npos);
    EXPECT_EQ(tray_shell.calls.front(), "app://shutting-down null");
    EXPECT_EQ(tray_shell.calls.back(), "restart_application");
    spawned_->note_current();
}

TEST_F(LifecycleCommands, AppRestartAnnouncesThenRestartsAndNeverReplies) {
    asio::io_context io;
    bool completed = false;
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            co_await lc::perform_app_restart(shell_);
            completed = true;
        },
        asio::detached);
    while (!shell_.restarted) {
        if (io.run_one_for(std::chrono::seconds(5)) == 0) break;
    }
    io.poll();
    EXPECT_FALSE(completed);
    EXPECT_EQ(shell_.calls,
              (std::vector<std::string>{"app://shutting-down null", "restart_application"}));
    EXPECT_GE(shell_.times[1] - shell_.times[0], std::chrono::milliseconds(100));
    EXPECT_TRUE(logs_.has("restarting app for settings change"));
}

// The announcement already closed the pages' daemon sockets: when no new process starts, the
// caller gets an answer and the pages are told to connect again.
TEST_F(LifecycleCommands, AppRestartThatStartsNothingAnswersAndLetsThePagesReconnect) {
    shell_.restart_outcome = zq::fail(std::string("exec: no such file"));
    asio::io_context io;
    std::optional<zq::Status<std::string>> outcome;
    asio::co_spawn(
        io, [&]() -> asio::awaitable<void> { outcome = co_await lc::perform_app_restart(shell_); },
        asio::detached);
    while (!outcome) {
        if (io.run_one_for(std::chrono::seconds(30)) == 0) break;
    }
    ASSERT_TRUE(outcome.has_value());
    ASSERT_FALSE(outcome->has_value());
    EXPECT_EQ(outcome->error(), "exec: no such file");
    EXPECT_EQ(shell_.calls,
              (std::vector<std::string>{"app://shutting-down null", "restart_application",
                                        "app://daemon-connection-changed null"}));
    EXPECT_TRUE(logs_.has("app restart failed"));
}

TEST_F(LifecycleCommands, ConnectionAndSessionNeverCarryTheBearerToken) {
    start();
    ASSERT_TRUE(daemon_->clear_requests().has_value());
    // Without a connection: null, and nothing is sent.
    EXPECT_FALSE(lc::get_daemon_connection_info(*connection_).has_value());
    auto none = run(lc::get_daemon_session(connection_));
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());
    auto recorded = daemon_->requests();
    ASSERT_TRUE(recorded.has_value());
    EXPECT_TRUE(recorded->empty());

    connection_->set(connection_of(*daemon_));
    const auto generation = connection_->generation();
    auto payload = lc::get_daemon_connection_info(*connection_);
    ASSERT_TRUE(payload.has_value());
    std::string json = boost::json::serialize(zq_json::to_json(*payload));
    EXPECT_EQ(json, R"({"baseUrl":")" + daemon_->base_url() + R"(","wsUrl":")" + daemon_->ws_url() +
                        R"("})");

    auto first = run(lc::get_daemon_session(connection_));
    auto second = run(lc::get_daemon_session(connection_));
    ASSERT_TRUE(first.has_value() && first->has_value());
    ASSERT_TRUE(second.has_value() && second->has_value());
    EXPECT_NE((*first)->session_token, (*second)->session_token);
    // The stand-in's figures, passed on as it reports them.
    EXPECT_EQ((*first)->expires_in_secs, 900u);
    EXPECT_EQ((*first)->refresh_at_secs, 600u);
    std::string session_json = boost::json::serialize(zq_json::to_json(**first));
    EXPECT_EQ(session_json.find(daemon_->token()), std::string::npos);
    EXPECT_NE(session_json.find("\"sessionToken\""), std::string::npos);
    // Two exchanges, nothing cached in the shared state.
    int exchanges = 0;
    auto all = daemon_->requests();
    ASSERT_TRUE(all.has_value());
    for (const auto& r : *all) exchanges += r.as_object().at("path").as_string() == "/auth/connect";
    EXPECT_EQ(exchanges, 2);
    EXPECT_EQ(connection_->generation(), generation);
    EXPECT_FALSE(
        connection_->cached_session_token(generation, connection_->now_secs()).has_value());
}

TEST_F(LifecycleCommands, SessionExchangeFailureIsAnInternalError) {
    start();
    connection_->set(connection_of(*daemon_));
    ASSERT_TRUE(daemon_->script({{"path", "/auth/connect"}, {"status", 503}, {"body", "busy"}})
                    .has_value());
    auto r = run(lc::get_daemon_session(connection_));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().code(), zq_shell::commands::error::CommandErrorCode::InternalError);
    EXPECT_EQ(r.error().message().rfind("session token exchange failed with status 503", 0), 0u)
        << r.error().message();
}

TEST_F(LifecycleCommands, StartupStatusAdoptsOnlyAReadyCompatibleDaemon) {
    start();
    bootstrap_->record({probe::DaemonBootstrapFailureKind::Unavailable, "timed out", {}, {}});

    // Not ready: returned as is, no health probe.
    ASSERT_TRUE(daemon_
                    ->set_data("startup.sequence",
                               boost::json::array{boost::json::object{{"state", "upgrading"},
                                                                      {"serviceReady", false},
                                                                      {"count", 1}},
                                                  boost::json::object{{"state", "ready"}}})
                    .has_value());
    ASSERT_TRUE(daemon_->clear_requests().has_value());
    auto upgrading = run(lc::get_daemon_startup_status(connection_, bootstrap_));
    ASSERT_TRUE(upgrading.has_value());
    ASSERT_TRUE(upgrading->has_value());
    EXPECT_FALSE((*upgrading)->service_ready);
    EXPECT_EQ(paths_received(*daemon_), (std::vector<std::string>{"GET /startup"}));
    auto written = zq_daemon_contract::startup::write_daemon_startup_status(*upgrading);
    EXPECT_TRUE(written.at("progress").at("failure").is_null());
    EXPECT_TRUE(written.at("progress").at("upgrade").at("steps").is_array());

    // Ready, but another version: nothing changes.
    ASSERT_TRUE(daemon_->set_health({{"packageVersion", "1.1.0"}}).has_value());
    auto other = run(lc::get_daemon_startup_status(connection_, bootstrap_));
    ASSERT_TRUE(other.has_value() && other->has_value());
    EXPECT_FALSE(connection_->connection_info().has_value());
    EXPECT_TRUE(bootstrap_->failure().has_value());

    // Ready and compatible: adopted, failure cleared.
    ASSERT_TRUE(daemon_->set_health({{"packageVersion", "1.0.0"}}).has_value());
    auto ready = run(lc::get_daemon_startup_status(connection_, bootstrap_));
    ASSERT_TRUE(ready.has_value() && ready->has_value());
    EXPECT_EQ(lc::get_daemon_connection_info(*connection_)->base_url, daemon_->base_url());
    EXPECT_FALSE(lc::get_daemon_bootstrap_failure(*bootstrap_).has_value());

    // Without a start-up record: null, not an error.
    fs::remove(daemon_->data_dir() / "daemon-startup.conn");
    auto none = run(lc::get_daemon_startup_status(connection_, bootstrap_));
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());
}

TEST(LifecycleState, BootstrapFailureAndPendingNavigation) {
    probe::DaemonBootstrapStatus status;
    EXPECT_FALSE(lc::get_daemon_bootstrap_failure(status).has_value());
    status.record({probe::DaemonBootstrapFailureKind::VersionTooOld, "newer", "1.2.0", "1.0.0"});
    auto failure = lc::get_daemon_bootstrap_failure(status);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(
        boost::json::serialize(zq_json::to_json(*failure)),
        R"({"kind":"versionTooOld","detail":"newer","observedVersion":"1.2.0","expectedVersion":"1.0.0"})");

    lc::PendingNavigation pending;
    pending.set("/settings");
    pending.set("/settings");
    EXPECT_EQ(lc::take_pending_navigation(pending), std::optional<std::string>("/settings"));
    EXPECT_FALSE(lc::take_pending_navigation(pending).has_value());
}

}  // namespace
