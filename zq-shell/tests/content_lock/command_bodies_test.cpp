// The content-lock commands run through the command wrapper, as a page calls them.

#include <zq_webview/headless.hpp>

#include "app/main_window.hpp"
#include "commands/content_lock.hpp"
#include "commands/spec_helpers.hpp"
#include "fixture.hpp"

namespace zq_shell::commands::content_lock::testing {
namespace {

struct Reply {
    bool ok = false;
    json::value payload;
};

class ContentLockCommandTest : public ContentLockDaemonTest {
  protected:
    void SetUp() override {
        ContentLockDaemonTest::SetUp();
        if (HasFatalFailure()) return;
        backend_ = zq_webview::make_headless_backend();
        app_ = std::make_unique<zq_webview::App>(backend_);
        ASSERT_TRUE(app_->create_window({.label = "main"}));
        ASSERT_TRUE(app_->create_window({.label = "quick-panel"}));
    }

    void manage_all() {
        app_->manage(lock_ptr_);
        app_->manage(connection_);
        app_->manage(std::make_shared<DaemonQueryClient>(*client_));
    }

    static std::vector<ParamSpec> states() {
        return {
            state<ContentLockState>("state", "ContentLockState"),
            state<zq_daemon_client::DaemonConnectionState>("connection", "DaemonConnectionState"),
            state<DaemonQueryClient>("query", "DaemonQueryClient")};
    }

    Reply call(const CommandSpec& spec, json::object args) {
        std::promise<Reply> answered;
        auto answer = answered.get_future();
        zq_webview::Invocation invocation;
        invocation.command = spec.name;
        invocation.args = std::move(args);
        invocation.window_label = "main";
        invocation.origin = "zq://localhost";
        invocation.responder = zq_webview::Responder([&answered](bool ok, json::value payload) {
            answered.set_value({ok, std::move(payload)});
        });
        auto done = start(run_command(*app_, std::move(invocation), spec));
        finish(std::move(done));
        EXPECT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        return answer.get();
    }

    std::vector<std::string> page_events() const {
        backend_->drain();  // events reach the pages from the main thread
        std::vector<std::string> out;
        for (const auto& e : backend_->events())
            out.push_back(e.window + " " + e.event + " " + e.payload_json);
        return out;
    }

    std::shared_ptr<ContentLockState> lock_ptr_ = std::make_shared<ContentLockState>();
    std::shared_ptr<zq_webview::HeadlessBackend> backend_;
    std::unique_ptr<zq_webview::App> app_;
};

TEST_F(ContentLockCommandTest, RepliesInTheDeclaredShapes) {
    manage_all();
    set_encryption(true, true);
    set_data("encryption.passphrase", "pw");
    // Content waits for a passphrase, and the keyring holds no key.
    set_auto_unlock(false);
    set_data("encryption.keyringAvailable", false);
    const json::object trace{
        {"trace", json::object{{"trace_id", "6f1c2a52-3b0e-4d8e-9a43-5c1d7e2f9b10"},
                               {"timestamp", 1765862400000}}}};

    auto status =
        command("get_content_unlocked", "", states(), returns<bool>(ErrorShape::CommandError),
                "command.content_lock.status", get_content_unlocked_body);
    auto unlock = command(
        "unlock_content", "",
        [] {
            auto p = states();
            p.push_back(arg<ContentUnlockRequest>("request"));
            return p;
        }(),
        returns<void>(ErrorShape::ContentUnlockError), "command.content_lock.unlock",
        unlock_content_body);
    auto keyring = command(
        "unlock_content_from_keyring", "", states(), returns<bool>(ErrorShape::CommandError),
        "command.content_lock.unlock_from_keyring", unlock_content_from_keyring_body);
    auto recovery =
        command("get_profile_recovery", "", states(),
                returns<zq_daemon_contract::api::dto::encryption::ProfileRecoveryResponse>(
                    ErrorShape::CommandError),
                "command.profile_recovery.status", get_profile_recovery_body);
    int shown = 0;
    auto show =
        command("show_content_unlock", "", {}, returns_nothing(), "command.content_lock.show",
                [&shown](CommandCall& c) {
                    return show_content_unlock_body(c, [&shown](zq_webview::App&) { ++shown; });
                });

    auto r = call(status, trace);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.payload, json::value(false));

    r = call(unlock, {{"request", json::object{{"passphrase", "nope"}}}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.payload, (json::object{{"code", "WRONG_PASSPHRASE"}}));
    script({{"path", "/encryption/unlock-with-passphrase"},
            {"status", 401},
            {"times", 1},
            {"body", json::object{{"code", "WRONG_PASSPHRASE"}, {"message", "wrong"}}}});
    r = call(unlock, {{"request", json::object{{"passphrase", "nope"}}}});
    EXPECT_EQ(r.payload, (json::object{{"code", "WRONG_PASSPHRASE"}}));
    EXPECT_TRUE(page_events().empty());

    r = call(unlock, {{"request", json::object{{"passphrase", "pw"}, {"extra", 1}}}});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.payload, json::value(nullptr));
    EXPECT_EQ(page_events(), (std::vector<std::string>{"main content-lock-changed null",
                                                       "quick-panel content-lock-changed null"}));

    r = call(status, {});
    EXPECT_EQ(r.payload, json::value(true));

    r = call(keyring, {});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.payload, json::value(false));

    r = call(recovery, {});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.payload.at("state"), "not_required");
    EXPECT_EQ(r.payload.at("admission"), nullptr);

    r = call(show, {});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.payload, json::value(nullptr));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(logs_.matching({"Opening main window for content authentication"}).size(), 1u);

    ASSERT_TRUE(daemon_->terminate());
    r = call(status, {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.payload.at("code"), "InternalError");
    EXPECT_TRUE(r.payload.at("message").as_string().starts_with(
        "failed to call daemon route /encryption/recovery"))
        << r.payload;
}

TEST_F(ContentLockCommandTest, AMissingPassphraseNeverReachesTheBody) {
    manage_all();
    auto unlock = command("unlock_content", "", {arg<ContentUnlockRequest>("request")},
                          returns<void>(ErrorShape::ContentUnlockError),
                          "command.content_lock.unlock", unlock_content_body);
    ASSERT_TRUE(daemon_->clear_requests());
    auto r = call(unlock, {{"request", json::object{{"pass", "x"}}}});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.payload.is_string()) << r.payload;
    EXPECT_EQ(all_requests(), 0u);
}

TEST_F(ContentLockCommandTest, ThePassphraseIsReadFromEitherForm) {
    manage_all();
    set_encryption(true, false);
    set_data("encryption.passphrase", "pw");
    const auto unlock = unlock_content_command();
    // The stand-in accepts only the stored passphrase, so a success shows what was sent.
    auto r = call(unlock, {{"request", json::array{"pw"}}});
    EXPECT_TRUE(r.ok) << r.payload;
    EXPECT_EQ(r.payload, json::value(nullptr));
    r = call(unlock, {{"request", json::array{"nope"}}});
    EXPECT_FALSE(r.ok);
    r = call(unlock, {{"request", json::object{{"passphrase", "pw"}}}});
    EXPECT_TRUE(r.ok) << r.payload;
}

TEST_F(ContentLockCommandTest, AMistypedPassphraseIsNeverEchoed) {
    manage_all();
    const std::string marker = "marker-passphrase-5d1b";
    const auto unlock = unlock_content_command();
    ASSERT_TRUE(daemon_->clear_requests());
    const json::object mistyped[] = {
        {{"request", json::object{{"passphrase", json::array{marker}}}}},
        {{"request", marker}},
        {{"request", json::array{marker, marker}}},
        {{"request", json::array{json::array{marker}}}},
    };
    for (const auto& args : mistyped) {
        auto r = call(unlock, args);
        EXPECT_FALSE(r.ok);
        ASSERT_TRUE(r.payload.is_string()) << r.payload;
        const std::string reply(r.payload.as_string());
        EXPECT_EQ(reply.find(marker), std::string::npos) << reply;
        EXPECT_NE(reply.find("invalid args `request` for command `unlock_content`"),
                  std::string::npos)
            << reply;
    }
    EXPECT_EQ(call(unlock, mistyped[0]).payload,
              json::value("invalid args `request` for command `unlock_content`: invalid type: "
                          "sequence, expected a string at `passphrase`"));
    for (const auto& line : logs_.lines()) EXPECT_EQ(line.find(marker), std::string::npos) << line;
    EXPECT_EQ(all_requests(), 0u);
}

TEST_F(ContentLockCommandTest, UnmanagedStatesAreInternalErrors) {
    auto status = command("get_content_unlocked", "", {}, returns<bool>(ErrorShape::CommandError),
                          "command.content_lock.status", get_content_unlocked_body);
    auto unlock = command("unlock_content", "", {}, returns<void>(ErrorShape::ContentUnlockError),
                          "command.content_lock.unlock", unlock_content_body);
    auto r = call(status, {});
    EXPECT_EQ(r.payload, (json::object{{"code", "InternalError"},
                                       {"message", "ContentLockState is not managed"}}));
    r = call(unlock, {{"request", json::object{{"passphrase", "pw"}}}});
    EXPECT_EQ(r.payload, (json::object{{"code", "INTERNAL"}}));
}

TEST_F(ContentLockCommandTest, ShowAsksTheManagedMainWindowForAReveal) {
    auto show =
        command("show_content_unlock", "", {}, returns_nothing(), "command.content_lock.show",
                [](CommandCall& c) { return show_content_unlock_body(c); });
    // Without a managed main window there is nothing to show, and still no failure.
    EXPECT_EQ(call(show, {}).payload, json::value(nullptr));

    auto main_window =
        std::make_shared<app::MainWindow>(*app_, nullptr, nullptr, app::MainWindow::Timings{});
    app_->manage(main_window);
    auto r = call(show, {});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.payload, json::value(nullptr));
    backend_->drain();  // the window work runs on the main thread
    EXPECT_TRUE(main_window->snapshot().reveal_pending)
        << "the page is not ready yet, so the reveal waits for it";
}

}  // namespace
}  // namespace zq_shell::commands::content_lock::testing
