// The status query against the stand-in daemon: how the grant is decided, kept and forgotten.

#include "fixture.hpp"

namespace zq_shell::commands::content_lock::testing {
namespace {

using S = ContentLockStatus;

TEST_F(ContentLockDaemonTest, AutoUnlockOnDecidesOnceFromTheSettings) {
    set_encryption(true, true);
    set_auto_unlock(true);

    for (int i = 0; i < 3; ++i) {
        auto answer = query();
        ASSERT_TRUE(answer) << answer.error().message();
        EXPECT_TRUE(*answer);
    }
    EXPECT_EQ(requests_to("GET", "/settings"), 1u);
    EXPECT_EQ(lock_.snapshot(), (ContentLockSnapshot{3, S::Unlocked}));
    EXPECT_EQ(logs_.matching({"Content lock status queried", "unlocked=true"}).size(), 3u);
}

TEST_F(ContentLockDaemonTest, AutoUnlockOffStaysLockedUntilAPassphraseUnlock) {
    set_encryption(true, true);
    set_auto_unlock(false);
    set_data("encryption.passphrase", "correct horse");

    for (int i = 0; i < 2; ++i) {
        auto answer = query();
        ASSERT_TRUE(answer) << answer.error().message();
        EXPECT_FALSE(*answer) << "the daemon's open session alone must not show content";
    }
    EXPECT_EQ(lock_.snapshot().status, S::Locked);
    EXPECT_EQ(requests_to("GET", "/settings"), 1u);
    EXPECT_TRUE(emitter_.events().empty());

    ASSERT_TRUE(unlock("correct horse"));
    auto answer = query();
    ASSERT_TRUE(answer) << answer.error().message();
    EXPECT_TRUE(*answer);
    EXPECT_EQ(emitter_.events(), std::vector<std::string>{"content-lock-changed null"});
    EXPECT_EQ(requests_to("GET", "/settings"), 1u);
}

TEST_F(ContentLockDaemonTest, UnlockedButSessionClosedAnswersFalseAndKeepsTheGrant) {
    set_encryption(true, false);
    lock_.write(S::Unlocked);

    auto answer = query();
    ASSERT_TRUE(answer) << answer.error().message();
    EXPECT_FALSE(*answer);
    EXPECT_EQ(lock_.snapshot(), (ContentLockSnapshot{2, S::Unlocked}));
    EXPECT_EQ(requests_to("GET", "/settings"), 0u);
}

TEST_F(ContentLockDaemonTest, RecoveryInProgressHidesContentWithoutAskingTheEncryptionState) {
    set_encryption(true, true);
    set_background_ready(false);
    lock_.write(S::Locked);

    auto answer = query();
    ASSERT_TRUE(answer) << answer.error().message();
    EXPECT_FALSE(*answer);
    EXPECT_EQ(requests_to("GET", "/encryption/state"), 0u);
    EXPECT_EQ(lock_.snapshot(), (ContentLockSnapshot{2, S::Unknown}));
    EXPECT_EQ(logs_.matching({"Content remains hidden during profile recovery"}).size(), 1u);

    // Once the recovery is over, the next query decides afresh from the settings.
    set_background_ready(true);
    set_auto_unlock(true);
    answer = query();
    ASSERT_TRUE(answer) << answer.error().message();
    EXPECT_TRUE(*answer);
    EXPECT_EQ(requests_to("GET", "/settings"), 1u);
}

TEST_F(ContentLockDaemonTest, SetupNotDoneHidesContentAndForgetsTheDecision) {
    set_encryption(false, false);
    lock_.write(S::Unlocked);

    auto answer = query();
    ASSERT_TRUE(answer) << answer.error().message();
    EXPECT_FALSE(*answer);
    EXPECT_EQ(lock_.snapshot(), (ContentLockSnapshot{2, S::Unknown}));
    EXPECT_EQ(requests_to("GET", "/settings"), 0u);
    EXPECT_EQ(logs_.matching({"Content remains hidden until setup completes"}).size(), 1u);
}

TEST_F(ContentLockDaemonTest, UnlockDuringASlowQueryIsNotOverwritten) {
    set_encryption(true, true);
    set_data("encryption.passphrase", "pw");
    // The query's settings read is held back long enough for a whole unlock to pass it.
    script({{"path", "/settings"}, {"method", "GET"}, {"delayMs", 1500}, {"times", 1}});

    auto pending = start(query_content_unlocked(lock_, *client_, connection_, span_));
    ASSERT_TRUE(await_request("GET", "/settings"));
    ASSERT_TRUE(unlock("pw"));
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the query finished before the unlock; nothing was tested";

    auto answer = finish(std::move(pending));
    ASSERT_TRUE(answer) << answer.error().message();
    EXPECT_TRUE(*answer) << "the answer uses the status found at the query's last step";
    EXPECT_EQ(lock_.snapshot(), (ContentLockSnapshot{1, S::Unlocked}));
}

TEST_F(ContentLockDaemonTest, UnlockDuringARecoveryQueryIsNotForgotten) {
    set_background_ready(false);
    script({{"path", "/encryption/recovery"}, {"method", "GET"}, {"delayMs", 1500}, {"times", 1}});

    auto pending = start(query_content_unlocked(lock_, *client_, connection_, span_));
    ASSERT_TRUE(await_request("GET", "/encryption/recovery"));
    lock_.write(S::Unlocked);  // as a keyring unlock does
    auto answer = finish(std::move(pending));
    ASSERT_TRUE(answer) << answer.error().message();
    EXPECT_FALSE(*answer);
    EXPECT_EQ(lock_.snapshot(), (ContentLockSnapshot{1, S::Unlocked}));
}

// Each failing step ends the query with InternalError carrying the client's text; nothing written.
TEST_F(ContentLockDaemonTest, DaemonFailuresBecomeInternalErrors) {
    set_encryption(true, true);
    struct Case {
        const char* path;
        json::object script;
        const char* text;
    };
    const Case cases[] = {
        {"/encryption/recovery",
         {{"status", 503}, {"body", json::object{{"code", "busy"}, {"message", "later"}}}},
         "daemon request /encryption/recovery failed with status 503 Service Unavailable [busy]: "
         "later"},
        {"/encryption/state",
         {{"status", 200}, {"body", "not json"}},
         "failed to decode daemon response for /encryption/state"},
        {"/settings", {{"drop", true}}, "failed to call daemon route /settings"},
        {"/settings",
         {{"status", 200},
          {"body",
           json::object{
               {"data", json::object{{"security", json::object{{"autoUnlockEnabled", "yes"}}}}},
               {"ts", 1}}}},
         "failed to decode daemon response for /settings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(daemon_->clear_scripts());
        auto s = c.script;
        s["path"] = c.path;
        script(s);
        const auto before = lock_.snapshot();
        auto answer = query();
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error().code(), error::CommandErrorCode::InternalError);
        EXPECT_NE(answer.error().message().find(c.text), std::string::npos)
            << answer.error().message();
        EXPECT_EQ(lock_.snapshot(), before);
    }
}

TEST_F(ContentLockDaemonTest, SettingsClientThatCannotBeBuiltFailsTheQuery) {
    set_encryption(true, true);
    auto answer = query([](const zq_daemon_client::SharedConnectionState&)
                            -> zq::Result<DaemonQueryClient, std::string> {
        return zq::fail(std::string("failed to build daemon settings client: no TLS backend"));
    });
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().code(), error::CommandErrorCode::InternalError);
    EXPECT_EQ(answer.error().message(), "failed to build daemon settings client: no TLS backend");
    EXPECT_EQ(lock_.snapshot(), (ContentLockSnapshot{0, S::Unknown}));
}

TEST_F(ContentLockDaemonTest, DaemonGoneFailsTheQuery) {
    ASSERT_TRUE(daemon_->terminate());
    auto answer = query();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().code(), error::CommandErrorCode::InternalError);
    EXPECT_EQ(lock_.snapshot(), (ContentLockSnapshot{0, S::Unknown}));
}

TEST_F(ContentLockDaemonTest, NotConnectedSendsNothing) {
    auto disconnected = zq_daemon_client::DaemonConnectionState::create();
    auto client = DaemonQueryClient::create(disconnected);
    ASSERT_TRUE(client);
    ASSERT_TRUE(daemon_->clear_requests());

    auto answer = run(query_content_unlocked(lock_, *client, disconnected, span_));
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message(), "daemon connection info is not available");

    auto keyring = run(unlock_content_with_keyring(lock_, *client, emitter_.emitter(), span_));
    ASSERT_FALSE(keyring);
    EXPECT_EQ(keyring.error().code(), error::CommandErrorCode::InternalError);
    EXPECT_EQ(keyring.error().message(), "daemon connection info is not available");

    auto passphrase =
        run(unlock_content_with_passphrase(lock_, *client, "pw", emitter_.emitter(), span_));
    ASSERT_FALSE(passphrase);
    EXPECT_EQ(passphrase.error(), ContentUnlockError::Internal);

    EXPECT_EQ(all_requests(), 0u);
    EXPECT_EQ(lock_.snapshot(), (ContentLockSnapshot{0, S::Unknown}));
    EXPECT_TRUE(emitter_.events().empty());
}

TEST_F(ContentLockDaemonTest, ProfileRecoveryIsPassedOnUnchanged) {
    auto empty = run(query_profile_recovery(*client_, span_));
    ASSERT_TRUE(empty) << empty.error().message();
    EXPECT_EQ(zq_daemon_contract::api::dto::encryption::write_profile_recovery(*empty),
              json::parse(R"({"state":"not_required","canSubmitPassphrase":false,
                  "restartRequired":false,"backgroundReady":true,"cleanupPending":false,
                  "losses":[],"admission":null})"));

    const auto full = json::parse(R"({"state":"admission_recovery_required",
        "canSubmitPassphrase":true,"restartRequired":true,"backgroundReady":false,
        "cleanupPending":true,"losses":["local_history","device_identity"],
        "admission":{"category":"generation_mismatch","stage":"repository_record",
                     "action":"choose_backup"}})");
    set_data("encryption.recovery", full);
    auto recovery = run(query_profile_recovery(*client_, span_));
    ASSERT_TRUE(recovery) << recovery.error().message();
    EXPECT_EQ(zq_daemon_contract::api::dto::encryption::write_profile_recovery(*recovery), full);
    EXPECT_EQ(
        logs_.matching({"Profile recovery status received", "AdmissionRecoveryRequired"}).size(),
        1u);
    EXPECT_EQ(lock_.snapshot(), (ContentLockSnapshot{0, S::Unknown}));

    script({{"path", "/encryption/recovery"}, {"status", 500}, {"body", "boom"}});
    auto failed = run(query_profile_recovery(*client_, span_));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code(), error::CommandErrorCode::InternalError);
    EXPECT_EQ(failed.error().message(),
              "daemon request /encryption/recovery failed with status 500 Internal Server "
              "Error: boom");
}

}  // namespace
}  // namespace zq_shell::commands::content_lock::testing
