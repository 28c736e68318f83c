#include "zq_desktop/startup/actions.hpp"

#include "daemon_probe/connected_daemon.hpp"

namespace {

using namespace lifecycle_test;
using namespace zq_desktop::startup::actions;
using zq_desktop::daemon_probe::DaemonLaunchKind;

class RecordingShell final : public zq_desktop::ShellActions {
  public:
    void show_main_window() override { calls.emplace_back("show_main_window"); }
    void enter_lightweight_mode() override { calls.emplace_back("enter_lightweight_mode"); }
    std::vector<std::string> calls;
};

class ColdLaunchTest : public ConnectedDaemonTest {
  protected:
    void SetUp() override { start(); }
    void settings(const std::string& mode, bool restore) {
        auto current = daemon_->data("settings");
        ASSERT_TRUE(current.has_value());
        auto& general = current->as_object()["general"].as_object();
        general["startupMode"] = mode;
        general["restoreLastEntryOnStartup"] = restore;
        ASSERT_TRUE(daemon_->set_data("settings", *current).has_value());
    }
    void encryption(bool initialized, bool keyring) {
        ASSERT_TRUE(
            daemon_
                ->set_data("encryption.state", boost::json::object{{"initialized", initialized},
                                                                   {"sessionReady", false}})
                .has_value());
        ASSERT_TRUE(daemon_->set_data("encryption.keyringAvailable", keyring).has_value());
    }
    // The stand-in's own history, newest first: what its search lists and its restore finds.
    void history(std::vector<std::string> ids) {
        for (std::size_t i = ids.size(); i-- > 0;) {
            const auto& id = ids[i];
            const auto body =
                boost::json::serialize(boost::json::object{{"id", id}, {"text", "hello"}});
            ASSERT_TRUE(daemon_->request("POST", "/__control/clipboard/capture", body)) << id;
        }
    }
    void task(std::uint8_t kind) {
        launch_kind_->set(kind);
        run(cold_launch_startup_task(shell_, connection_, launch_kind_, clock_));
    }

    std::shared_ptr<RecordingShell> shell_ = std::make_shared<RecordingShell>();
    std::shared_ptr<DaemonLaunchKind> launch_kind_ = std::make_shared<DaemonLaunchKind>();
    std::shared_ptr<VirtualClock> clock_ = std::make_shared<VirtualClock>();
};

TEST_F(ColdLaunchTest, ColdLaunchUnlocksRetriesThenRestoresTheNewestEntry) {
    connect();
    settings("normal", true);
    encryption(true, true);
    history({"newest", "older"});
    ASSERT_TRUE(daemon_->clear_requests().has_value());
    task(DaemonLaunchKind::kSpawned);
    EXPECT_EQ(requests(),
              (std::vector<std::string>{"GET /settings", "POST /encryption/unlock",
                                        "POST /lifecycle/retry", "GET /encryption/state",
                                        "GET /search/query", "POST /clipboard/capture-current",
                                        "POST /clipboard/restore/newest"}));
    EXPECT_TRUE(shell_->calls.empty());
    EXPECT_EQ(clock_->sleeps(), 0);  // connection and session were ready at once
    auto recorded = daemon_->requests();
    ASSERT_TRUE(recorded.has_value());
    for (const auto& r : *recorded) {
        if (r.as_object().at("path") == "/search/query") {
            EXPECT_EQ(r.as_object().at("query"), "query=&limit=1&offset=0");
        }
    }
    auto restored = logs_.with_message("restored most recent clipboard entry to the OS clipboard");
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0].span, "startup.cold_launch_actions");
    EXPECT_EQ(restored[0].target, "zq_desktop::startup::actions");
    EXPECT_TRUE(logs_.has("daemon lifecycle boot completed"));
}

TEST_F(ColdLaunchTest, NoLifecycleRetryWithoutASuccessfulUnlockAndEmptyHistorySendsNothing) {
    connect();
    settings("normal", true);
    encryption(true, false);  // initialized, but the keyring holds no key
    ASSERT_TRUE(daemon_
                    ->set_data("encryption.state",
                               boost::json::object{{"initialized", true}, {"sessionReady", true}})
                    .has_value());
    history({});
    ASSERT_TRUE(daemon_->clear_requests().has_value());
    task(DaemonLaunchKind::kSpawned);
    EXPECT_EQ(requests(), (std::vector<std::string>{"GET /settings", "POST /encryption/unlock",
                                                    "GET /encryption/state", "GET /search/query"}));
    EXPECT_TRUE(logs_.has("encryption not initialized or keyring miss; skip auto-unlock"));
    EXPECT_TRUE(logs_.has("no clipboard history entry to restore"));
}

TEST_F(ColdLaunchTest, ADotEntryIdIsNeverSentAsAPath) {
    connect();
    settings("normal", true);
    encryption(true, true);
    history({".."});
    ASSERT_TRUE(daemon_->clear_requests().has_value());
    task(DaemonLaunchKind::kSpawned);
    EXPECT_TRUE(logs_.has("failed to restore most recent clipboard entry"));
    auto sent = requests();
    EXPECT_EQ(sent.back(), "POST /clipboard/capture-current");
}

TEST_F(ColdLaunchTest, UninitializedEncryptionSkipsTheRestore) {
    connect();
    settings("normal", true);
    encryption(false, false);
    task(DaemonLaunchKind::kSpawned);
    EXPECT_TRUE(logs_.has("encryption store not initialized; skipping startup restore wait"));
    auto warning = logs_.with_message(
        "encryption session not ready in time; skipping startup restore of the most recent "
        "clipboard entry");
    ASSERT_EQ(warning.size(), 1u);
    EXPECT_EQ(warning[0].fields.at("timeout_secs").to_number<int>(), 30);
    for (const auto& r : requests()) EXPECT_NE(r, "GET /search/query");
}

TEST_F(ColdLaunchTest, LightweightColdStartExitsAfterTheRestoreEvenWhenItFails) {
    connect();
    settings("lightweight", true);
    encryption(true, true);
    history({"x"});
    ASSERT_TRUE(daemon_
                    ->script({{"path", "/clipboard/capture-current"},
                              {"status", 500},
                              {"body", R"({"code":"os","message":"no clipboard"})"}})
                    .has_value());
    ASSERT_TRUE(daemon_
                    ->script({{"path", "/clipboard/restore/x"},
                              {"status", 410},
                              {"body", R"({"code":"gone","message":"payload lost"})"}})
                    .has_value());
    task(DaemonLaunchKind::kSpawned);
    EXPECT_TRUE(logs_.has("failed to preserve current clipboard content before startup restore"));
    auto failed = logs_.with_message("failed to restore most recent clipboard entry");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(std::string(failed[0].fields.at("error").as_string()).find("[gone]: payload lost"),
              std::string::npos);
    EXPECT_EQ(shell_->calls, (std::vector<std::string>{"enter_lightweight_mode"}));
    EXPECT_TRUE(
        logs_.has("[Startup] Lightweight cold start: daemon ready, entering Lightweight "
                  "Mode (GUI exits, daemon stays running)"));
}

TEST_F(ColdLaunchTest, LightweightReopenShowsTheWindowAndSendsNoRecovery) {
    connect();
    settings("lightweight", true);
    ASSERT_TRUE(daemon_->clear_requests().has_value());
    task(DaemonLaunchKind::kAlreadyRunning);
    EXPECT_EQ(requests(), (std::vector<std::string>{"GET /settings"}));
    EXPECT_EQ(shell_->calls, (std::vector<std::string>{"show_main_window"}));
    EXPECT_TRUE(
        logs_.has("daemon already running (reopen); skipping cold-start recovery and restore"));

    // An undetermined launch kind counts as a reopen too, without a hand-off in normal mode.
    shell_->calls.clear();
    settings("silent", true);
    task(DaemonLaunchKind::kUndetermined);
    EXPECT_TRUE(shell_->calls.empty());
}

TEST_F(ColdLaunchTest, UnreadableSettingsSkipEverything) {
    connect();
    ASSERT_TRUE(
        daemon_->script({{"path", "/settings"}, {"status", 500}, {"body", "{}"}}).has_value());
    task(DaemonLaunchKind::kSpawned);
    EXPECT_TRUE(shell_->calls.empty());
    EXPECT_TRUE(
        logs_.has("failed to load settings; skipping auto-unlock/restore/background-only handoff"));
    for (const auto& r : requests()) EXPECT_EQ(r, "GET /settings");
}

TEST_F(ColdLaunchTest, ConnectionWaitFollowsTheStartUpStatus) {
    // Failure reported: give up in that poll.
    ASSERT_TRUE(
        daemon_
            ->set_data("startup.sequence", boost::json::array{boost::json::object{
                                               {"state", "interrupted"}, {"serviceReady", false}}})
            .has_value());
    EXPECT_EQ(run(run_cold_launch_actions(std::chrono::seconds(60), std::chrono::milliseconds(200),
                                          connection_, launch_kind_, clock_)),
              ColdLaunchOutcome::Skipped);
    EXPECT_EQ(clock_->sleeps(), 0);
    auto warning = logs_.with_message(
        "daemon connection not ready in time; skipping cold-launch startup actions");
    ASSERT_EQ(warning.size(), 1u);
    EXPECT_EQ(warning[0].fields.at("timeout_secs").to_number<int>(), 60);

    // "ready" while the shell has not published its connection: the deadline keeps moving.
    ASSERT_TRUE(daemon_->set_data("startup.sequence", boost::json::array{}).has_value());
    clock_->on_sleep = [&](auto elapsed) {
        if (elapsed >= std::chrono::seconds(90)) connect();
    };
    EXPECT_TRUE(run(wait_for_daemon_connection(connection_, std::chrono::seconds(60),
                                               std::chrono::milliseconds(200), clock_)));
}

TEST_F(ColdLaunchTest, ConnectionWaitWithoutStatusEndsAfterSixtySeconds) {
    ASSERT_TRUE(daemon_->terminate().has_value());
    auto start = clock_->elapsed();
    EXPECT_FALSE(run(wait_for_daemon_connection(connection_, std::chrono::seconds(60),
                                                std::chrono::milliseconds(200), clock_)));
    EXPECT_GE(clock_->elapsed() - start, std::chrono::seconds(60));
    EXPECT_LE(clock_->elapsed() - start, std::chrono::milliseconds(60200));
}

}  // namespace
