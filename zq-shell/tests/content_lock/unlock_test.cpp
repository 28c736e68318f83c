// Unlocking by passphrase and by keyring against the stand-in daemon.

#include "fixture.hpp"

namespace zq_shell::commands::content_lock::testing {
namespace {

using S = ContentLockStatus;

const std::string kSecret = "s3cret-Passphrase-\xc3\xa9";  // must never show up in a log line

TEST_F(ContentLockDaemonTest, PassphraseUnlockGrantsAndNotifiesOnce) {
    set_encryption(true, false);
    set_data("encryption.passphrase", json::string(kSecret));

    ASSERT_TRUE(unlock(kSecret));
    EXPECT_EQ(lock_.snapshot(), (ContentLockSnapshot{1, S::Unlocked}));
    EXPECT_EQ(emitter_.events(), std::vector<std::string>{"content-lock-changed null"});
    EXPECT_EQ(logs_.matching({"INFO", "Content unlocked after passphrase verification"}).size(),
              1u);

    // The passphrase went to the daemon as the one member of the body, unchanged.
    auto requests = daemon_->requests();
    ASSERT_TRUE(requests);
    int seen = 0;
    for (const auto& r : *requests) {
        if (r.at("path") != "/encryption/unlock-with-passphrase") continue;
        ++seen;
        EXPECT_EQ(json::parse(r.at("body").as_string()), (json::object{{"passphrase", kSecret}}));
    }
    EXPECT_EQ(seen, 1);
}

TEST_F(ContentLockDaemonTest, PassphraseUnlockAcceptsAny2xxData) {
    for (const char* data : {R"({"success":false})", "null", R"("ok")"}) {
        SCOPED_TRACE(data);
        ASSERT_TRUE(daemon_->clear_scripts());
        script({{"path", "/encryption/unlock-with-passphrase"},
                {"status", 200},
                {"body", std::string(R"({"data":)") + data + R"(,"ts":5})"}});
        EXPECT_TRUE(unlock("anything"));
        EXPECT_EQ(lock_.snapshot().status, S::Unlocked);
    }
    EXPECT_EQ(emitter_.events().size(), 3u);
}

TEST_F(ContentLockDaemonTest, EmptyPassphraseIsSentAsItIs) {
    script({{"path", "/encryption/unlock-with-passphrase"},
            {"status", 401},
            {"body", json::object{{"code", "WRONG_PASSPHRASE"}, {"message", "wrong"}}}});
    auto result = unlock("");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), ContentUnlockError::WrongPassphrase);
    EXPECT_EQ(requests_to("POST", "/encryption/unlock-with-passphrase"), 1u);
}

// Every way the daemon can turn a passphrase down, and what the page gets for it.
TEST_F(ContentLockDaemonTest, PassphraseFailuresMapToTheirCodes) {
    struct Case {
        json::object reply;
        const char* wire;
        const char* logged;
    };
    auto coded = [](int status, const char* code) {
        return json::object{{"status", status},
                            {"body", json::object{{"code", code}, {"message", "refused"}}}};
    };
    const Case cases[] = {
        {coded(401, "WRONG_PASSPHRASE"), "WRONG_PASSPHRASE", "WrongPassphrase"},
        {coded(422, "CORRUPTED_KEY_MATERIAL"), "CORRUPTED_KEY_MATERIAL", "CorruptedKeyMaterial"},
        {coded(409, "SETUP_NOT_COMPLETED"), "SETUP_NOT_COMPLETED", "SetupNotCompleted"},
        {coded(409, "SPACE_NOT_INITIALIZED"), "SPACE_NOT_INITIALIZED", "SpaceNotInitialized"},
        {coded(423, "PROFILE_RECOVERY_REQUIRED"), "PROFILE_RECOVERY_REQUIRED",
         "ProfileRecoveryRequired"},
        {coded(423, "PROFILE_RECOVERY_PARTIAL"), "PROFILE_RECOVERY_PARTIAL",
         "ProfileRecoveryPartial"},
        {coded(501, "PROFILE_RECOVERY_UNSUPPORTED"), "PROFILE_RECOVERY_UNSUPPORTED",
         "ProfileRecoveryUnsupported"},
        {coded(500, "PROFILE_RECOVERY_PERSISTENCE_FAILED"), "PROFILE_RECOVERY_PERSISTENCE_FAILED",
         "ProfileRecoveryPersistenceFailed"},
        {coded(500, "INTERNAL"), "INTERNAL", "Internal"},
        {coded(401, "wrong_passphrase"), "INTERNAL", "Internal"},
        {coded(401, "invalid_passphrase"), "INTERNAL", "Internal"},
        {{{"status", 400}, {"body", "plain text, no code"}}, "INTERNAL", "Internal"},
        {{{"status", 400}, {"body", json::object{{"message", "no code"}}}}, "INTERNAL", "Internal"},
        {{{"status", 200}, {"body", json::object{{"success", true}}}}, "INTERNAL", "Internal"},
        {{{"drop", true}}, "INTERNAL", "Internal"},
    };
    set_data("encryption.passphrase", "the right one");
    for (const auto& c : cases) {
        SCOPED_TRACE(json::serialize(c.reply));
        ASSERT_TRUE(daemon_->clear_scripts());
        logs_.clear();
        auto s = c.reply;
        s["path"] = "/encryption/unlock-with-passphrase";
        script(s);

        auto result = unlock(kSecret);
        ASSERT_FALSE(result);
        EXPECT_EQ(content_unlock_error_to_json(result.error()), (json::object{{"code", c.wire}}));
        EXPECT_EQ(logs_
                      .matching({"WARN", "Content unlock rejected",
                                 std::string("error_code=\"") + c.logged + "\""})
                      .size(),
                  1u)
            << ::testing::PrintToString(logs_.lines());
    }
    EXPECT_EQ(lock_.snapshot(), (ContentLockSnapshot{0, S::Unknown}));
    EXPECT_TRUE(emitter_.events().empty());
}

TEST_F(ContentLockDaemonTest, ThePassphraseNeverReachesALogLine) {
    set_data("encryption.passphrase", json::string(kSecret));
    // Even a daemon that echoes the passphrase back in its error text.
    script({{"path", "/encryption/unlock-with-passphrase"},
            {"status", 401},
            {"times", 1},
            {"body", json::object{{"code", "WRONG_PASSPHRASE"}, {"message", "got " + kSecret}}}});
    ASSERT_FALSE(unlock(kSecret));
    ASSERT_TRUE(unlock(kSecret));

    ASSERT_FALSE(logs_.lines().empty());
    for (const auto& line : logs_.lines())
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST_F(ContentLockDaemonTest, KeyringUnlockDecidesFromDataSuccess) {
    struct Case {
        const char* data;
        bool unlocked;
    };
    const Case cases[] = {
        {R"({"success":false})", false},
        {R"({"success":true})", true},
        {"{}", true},
        {"null", true},
        {R"({"success":"no"})", true},
        {"[false]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        ContentLockState lock;
        RecordingEmitter emitter;
        logs_.clear();
        ASSERT_TRUE(daemon_->clear_scripts());
        script({{"path", "/encryption/unlock"},
                {"status", 200},
                {"body", std::string(R"({"data":)") + c.data + R"(,"ts":1})"}});

        auto result = run(unlock_content_with_keyring(lock, *client_, emitter.emitter(), span_));
        ASSERT_TRUE(result) << result.error().message();
        EXPECT_EQ(*result, c.unlocked);
        if (c.unlocked) {
            EXPECT_EQ(lock.snapshot(), (ContentLockSnapshot{1, S::Unlocked}));
            EXPECT_EQ(emitter.events(), std::vector<std::string>{"content-lock-changed null"});
            EXPECT_EQ(
                logs_
                    .matching(
                        {"INFO", "Content unlocked with the keyring after explicit user action"})
                    .size(),
                1u);
        } else {
            EXPECT_EQ(lock.snapshot(), (ContentLockSnapshot{0, S::Unknown}));
            EXPECT_TRUE(emitter.events().empty());
            EXPECT_EQ(
                logs_.matching({"DEBUG", "Keyring did not contain a usable encryption key"}).size(),
                1u);
        }
    }
}

TEST_F(ContentLockDaemonTest, KeyringWithoutAKeyAnswersFalse) {
    // The stand-in's own answer: initialised, but the keyring holds nothing usable.
    set_encryption(true, false);
    set_data("encryption.keyringAvailable", false);
    auto result = unlock_from_keyring();
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_FALSE(*result);

    set_data("encryption.keyringAvailable", true);
    result = unlock_from_keyring();
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_TRUE(*result);
    EXPECT_EQ(emitter_.events().size(), 1u);
}

TEST_F(ContentLockDaemonTest, KeyringFailuresAreInternalErrorsWithTheClientText) {
    struct Case {
        json::object reply;
        const char* text;
    };
    const Case cases[] = {
        {{{"status", 423},
          {"body", json::object{{"code", "WRONG_PASSPHRASE"}, {"message", "locked"}}}},
         "daemon request /encryption/unlock failed with status 423 Locked [WRONG_PASSPHRASE]: "
         "locked"},
        {{{"status", 200}, {"body", json::object{{"success", true}}}},
         "failed to decode daemon response for /encryption/unlock"},
        {{{"drop", true}}, "failed to call daemon route /encryption/unlock"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(daemon_->clear_scripts());
        auto s = c.reply;
        s["path"] = "/encryption/unlock";
        script(s);
        auto result = unlock_from_keyring();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code(), error::CommandErrorCode::InternalError);
        EXPECT_EQ(result.error().message().rfind(c.text, 0), 0u) << result.error().message();
    }
    EXPECT_EQ(lock_.snapshot(), (ContentLockSnapshot{0, S::Unknown}));
    EXPECT_TRUE(emitter_.events().empty());
}

TEST_F(ContentLockDaemonTest, AFailedNotificationIsLoggedAndTheUnlockStands) {
    set_data("encryption.keyringAvailable", true);
    set_encryption(true, false);
    set_data("encryption.passphrase", "pw");
    emitter_.fail_with("no windows yet");

    auto keyring = unlock_from_keyring();
    ASSERT_TRUE(keyring) << keyring.error().message();
    EXPECT_TRUE(*keyring);
    EXPECT_TRUE(unlock("pw"));

    EXPECT_EQ(lock_.snapshot(), (ContentLockSnapshot{2, S::Unlocked}));
    EXPECT_EQ(logs_.matching({"WARN", "Content lock notification failed", "no windows yet"}).size(),
              2u);
}

TEST_F(ContentLockDaemonTest, TwoUnlocksAtOnceBothRaiseTheRevision) {
    set_data("encryption.keyringAvailable", true);
    set_encryption(true, false);
    set_data("encryption.passphrase", "pw");
    auto a = start(unlock_content_with_keyring(lock_, *client_, emitter_.emitter(), span_));
    auto b =
        start(unlock_content_with_passphrase(lock_, *client_, "pw", emitter_.emitter(), span_));
    EXPECT_TRUE(finish(std::move(a)));
    EXPECT_TRUE(finish(std::move(b)));
    EXPECT_EQ(lock_.snapshot(), (ContentLockSnapshot{2, S::Unlocked}));
    EXPECT_EQ(emitter_.events().size(), 2u);
}

// Whether a command's awaited result held a value.
template <class R>
asio::awaitable<bool> succeeded(asio::awaitable<R> call) {
    co_return static_cast<bool>(co_await std::move(call));
}

TEST_F(ContentLockDaemonTest, AnUnlockDroppedInFlightWritesAndSendsNothing) {
    script({{"path", "/encryption/unlock"}, {"hang", true}});
    script({{"path", "/encryption/unlock-with-passphrase"}, {"hang", true}});
    for (const char* path : {"/encryption/unlock", "/encryption/unlock-with-passphrase"}) {
        SCOPED_TRACE(path);
        auto body =
            std::string_view(path) == "/encryption/unlock"
                ? succeeded(unlock_content_with_keyring(lock_, *client_, emitter_.emitter(), span_))
                : succeeded(unlock_content_with_passphrase(lock_, *client_, "pw",
                                                           emitter_.emitter(), span_));
        asio::cancellation_signal cancel;
        auto pending = asio::co_spawn(
            io_, std::move(body), asio::bind_cancellation_slot(cancel.slot(), asio::use_future));
        ASSERT_TRUE(await_request("POST", path));
        asio::post(io_, [&] { cancel.emit(asio::cancellation_type::terminal); });
        ASSERT_EQ(pending.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        try {
            EXPECT_FALSE(pending.get());
        } catch (const std::exception&) {
            // Abandoned by an exception is abandoned too.
        }
    }
    EXPECT_EQ(lock_.snapshot(), (ContentLockSnapshot{0, S::Unknown}));
    EXPECT_TRUE(emitter_.events().empty());
}

}  // namespace
}  // namespace zq_shell::commands::content_lock::testing
