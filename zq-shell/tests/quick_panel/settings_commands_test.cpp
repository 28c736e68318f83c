// The shortcut and quick panel settings commands against the stand-in daemon: the system-wide
// registration, the double-tap worker, the saved settings and the in-memory records change
// together, and a refusal or a failed save leaves them as they were.

#include <unistd.h>

#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <zq_daemon_client/connection.hpp>

#include "commands/quick_panel.hpp"
#include "commands/settings.hpp"
#include "fixture.hpp"

namespace zq_shell::quick_panel::testing {
namespace {

namespace cmd = commands::quick_panel;

// The settings command as its module declares it, with this component's body.
commands::CommandSpec update_keyboard_shortcuts_spec() {
    auto spec = commands::settings::update_keyboard_shortcuts_command();
    return spec;
}

class SettingsCommandsTest : public QuickPanelTest {
  protected:
    void SetUp() override {
        QuickPanelTest::SetUp();
        if (HasFatalFailure()) return;
        auto started = fake_daemon::testing::FakeDaemonProcess::start();
        ASSERT_TRUE(started) << started.error();
        daemon_ = std::move(*started);
        connection_ = zq_daemon_client::DaemonConnectionState::create();
        connection_->set({daemon_->base_url(), daemon_->ws_url(), daemon_->token(),
                          static_cast<std::uint32_t>(::getpid())});
        app_->manage(connection_);
    }

    // The start-up state of an enabled panel whose stored toggle binding is `binding`.
    void start_with_binding(const std::string& binding) {
        set_quick_panel(true, "disabled");
        set_shortcuts(json::object{{"global.toggleQuickPanel", binding}});
        initialize_quick_panel_controller(*app_, true);
        register_quick_panel_shortcuts(
            *app_,
            {{"global.toggleQuickPanel", zq_desktop::shortcuts::ShortcutKeyDto::single(binding)}});
    }

    json::object settings() {
        auto s = daemon_->data("settings");
        EXPECT_TRUE(s) << s.error();
        return s ? s->as_object() : json::object();
    }
    void set_quick_panel(bool enabled, const std::string& modifier) {
        auto s = settings();
        s["quickPanel"] = json::object{
            {"enabled", enabled}, {"position", "center"}, {"doubleTapModifier", modifier}};
        ASSERT_TRUE(daemon_->set_data("settings", s));
    }
    void set_shortcuts(json::object shortcuts) {
        auto s = settings();
        s["keyboardShortcuts"] = std::move(shortcuts);
        ASSERT_TRUE(daemon_->set_data("settings", s));
    }
    void fail_saves() {
        ASSERT_TRUE(daemon_->script(
            {{"path", "/settings"}, {"method", "PUT"}, {"status", 500}, {"body", "disk full"}}));
    }
    std::size_t saves() {
        auto requests = daemon_->requests();
        EXPECT_TRUE(requests) << requests.error();
        std::size_t n = 0;
        for (const auto& r : requests ? *requests : json::array()) {
            const auto& o = r.as_object();
            if (o.at("method").as_string() == "PUT" && o.at("path").as_string() == "/settings") ++n;
        }
        return n;
    }
    std::vector<std::string> current() {
        return app_->state<CurrentShortcuts>()->current_shortcuts();
    }
    static std::string code_of(const Reply& reply) {
        if (!reply.payload.is_object()) return "";
        return std::string(reply.payload.as_object().at("code").as_string());
    }

    std::unique_ptr<fake_daemon::testing::FakeDaemonProcess> daemon_;
    std::shared_ptr<zq_daemon_client::DaemonConnectionState> connection_;
};

TEST_F(SettingsCommandsTest, NewToggleBindingIsSwappedInAndSaved) {
    start_with_binding("ctrl+alt+v");
    auto reply = call(update_keyboard_shortcuts_spec(),
                      {{"shortcuts", json::object{{"global.toggleQuickPanel", "Alt+Q"}}}});
    ASSERT_TRUE(reply.ok) << json::serialize(reply.payload);
    EXPECT_EQ(reply.payload,
              json::parse(R"({"keyboardShortcuts":{"global.toggleQuickPanel":"Alt+Q"}})"));
    EXPECT_EQ(shortcuts_->registered(), std::vector<std::string>{"alt+q"});
    EXPECT_EQ(current(), std::vector<std::string>{"alt+q"});
    EXPECT_EQ(settings()["keyboardShortcuts"].as_object()["global.toggleQuickPanel"],
              json::value("Alt+Q"));
}

TEST_F(SettingsCommandsTest, BindingTakenByAnotherClientIsAConflictAndNothingChanges) {
    start_with_binding("ctrl+alt+v");
    shortcuts_->take_by_other_client("alt+w");
    auto reply = call(update_keyboard_shortcuts_spec(),
                      {{"shortcuts", json::object{{"global.toggleQuickPanel", "alt+w"}}}});
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(code_of(reply), "Conflict");
    EXPECT_EQ(shortcuts_->registered(), std::vector<std::string>{"ctrl+alt+v"});
    EXPECT_EQ(current(), std::vector<std::string>{"ctrl+alt+v"});
    EXPECT_EQ(saves(), 0u);

    // The old binding still toggles the panel.
    ASSERT_TRUE(call(cmd::mark_quick_panel_ready_command()).ok);
    ASSERT_TRUE(shortcuts_->press("ctrl+alt+v"));
    ASSERT_TRUE(pump_until([&] { return prepare_shows() == 1; }));
}

TEST_F(SettingsCommandsTest, FailedSaveRestoresTheOldBinding) {
    start_with_binding("ctrl+alt+v");
    fail_saves();
    auto reply = call(update_keyboard_shortcuts_spec(),
                      {{"shortcuts", json::object{{"global.toggleQuickPanel", "alt+q"}}}});
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(code_of(reply), "InternalError");
    EXPECT_EQ(shortcuts_->registered(), std::vector<std::string>{"ctrl+alt+v"});
    EXPECT_EQ(current(), std::vector<std::string>{"ctrl+alt+v"});
}

TEST_F(SettingsCommandsTest, InPageShortcutChangeRegistersNothing) {
    start_with_binding("ctrl+alt+v");
    const auto calls = shortcuts_->calls().size();
    auto reply = call(update_keyboard_shortcuts_spec(),
                      {{"shortcuts", json::object{{"clipboard.search", "ctrl+f"}}}});
    ASSERT_TRUE(reply.ok) << json::serialize(reply.payload);
    EXPECT_EQ(shortcuts_->calls().size(), calls);
    EXPECT_EQ(saves(), 1u);
}

TEST_F(SettingsCommandsTest, UnreachableDaemonIsAnInternalError) {
    start_with_binding("ctrl+alt+v");
    ASSERT_TRUE(daemon_->terminate());
    auto reply = call(update_keyboard_shortcuts_spec(),
                      {{"shortcuts", json::object{{"global.toggleQuickPanel", "alt+q"}}}});
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(code_of(reply), "InternalError");
    EXPECT_EQ(shortcuts_->registered(), std::vector<std::string>{"ctrl+alt+v"});
}

TEST_F(SettingsCommandsTest, DisablingAndEnablingThePanel) {
    start_with_binding("ctrl+alt+v");
    set_quick_panel(true, "alt");
    ASSERT_TRUE(call(cmd::set_quick_panel_enabled_command(), {{"enabled", false}}).ok);
    EXPECT_TRUE(shortcuts_->registered().empty());
    EXPECT_TRUE(current().empty());
    EXPECT_FALSE(settings()["quickPanel"].as_object()["enabled"].as_bool());
    EXPECT_FALSE(app_->state<QuickPanelToggleController>()->flags().enabled);

    // Enabling registers the stored binding, creates the window and starts the worker with Alt.
    ASSERT_TRUE(call(cmd::set_quick_panel_enabled_command(), {{"enabled", true}}).ok);
    EXPECT_EQ(shortcuts_->registered(), std::vector<std::string>{"ctrl+alt+v"});
    EXPECT_EQ(current(), std::vector<std::string>{"ctrl+alt+v"});
    EXPECT_TRUE(panel());
    EXPECT_EQ(app_->state<ModifierDoubleTapMonitor>()->current_modifier(),
              zq_platform::ModifierKey::Alt);
    EXPECT_TRUE(app_->state<QuickPanelToggleController>()->flags().enabled);

    // Already enabled: nothing is saved.
    const auto saved = saves();
    ASSERT_TRUE(call(cmd::set_quick_panel_enabled_command(), {{"enabled", true}}).ok);
    EXPECT_EQ(saves(), saved);
}

TEST_F(SettingsCommandsTest, EnablingFailsWhenTheWorkerCannotStart) {
    set_quick_panel(false, "control");
    initialize_quick_panel_controller(*app_, false);
    probe_error_ = "no keyboard here";
    auto reply = call(cmd::set_quick_panel_enabled_command(), {{"enabled", true}});
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(code_of(reply), "Conflict");
    EXPECT_TRUE(shortcuts_->registered().empty()) << "the bindings of this command are undone";
    EXPECT_FALSE(settings()["quickPanel"].as_object()["enabled"].as_bool());
    EXPECT_FALSE(app_->state<QuickPanelToggleController>()->flags().enabled);
}

TEST_F(SettingsCommandsTest, FailedSaveUndoesTheEnable) {
    set_quick_panel(false, "alt");
    initialize_quick_panel_controller(*app_, false);
    fail_saves();
    auto reply = call(cmd::set_quick_panel_enabled_command(), {{"enabled", true}});
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(code_of(reply), "InternalError");
    EXPECT_TRUE(shortcuts_->registered().empty());
    EXPECT_EQ(app_->state<ModifierDoubleTapMonitor>()->current_modifier(),
              zq_platform::ModifierKey::None);
    EXPECT_TRUE(current().empty());
}

TEST_F(SettingsCommandsTest, ModifierChosenWhileDisabledIsOnlyStored) {
    set_quick_panel(false, "disabled");
    ASSERT_TRUE(
        call(cmd::set_quick_panel_double_tap_modifier_command(), {{"modifier", "meta"}}).ok);
    EXPECT_EQ(settings()["quickPanel"].as_object()["doubleTapModifier"], json::value("meta"));
    EXPECT_EQ(app_->state<ModifierDoubleTapMonitor>()->current_modifier(),
              zq_platform::ModifierKey::None);

    auto refused =
        call(cmd::set_quick_panel_double_tap_modifier_command(), {{"modifier", "shift"}});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(settings()["quickPanel"].as_object()["doubleTapModifier"], json::value("meta"));
}

TEST_F(SettingsCommandsTest, FailedModifierSaveReappliesThePreviousOne) {
    set_quick_panel(true, "disabled");
    fail_saves();
    auto reply = call(cmd::set_quick_panel_double_tap_modifier_command(), {{"modifier", "alt"}});
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(code_of(reply), "InternalError");
    EXPECT_EQ(app_->state<ModifierDoubleTapMonitor>()->current_modifier(),
              zq_platform::ModifierKey::None);
}

TEST_F(SettingsCommandsTest, PositionIsUsedOnlyAfterItWasSaved) {
    fail_saves();
    auto failed = call(cmd::set_quick_panel_position_command(), {{"position", "follow_cursor"}});
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(code_of(failed), "InternalError");
    EXPECT_EQ(app_->state<QuickPanelServices>()->placement.mode(),
              zq_desktop::quick_panel::QuickPanelPosition::Center);

    ASSERT_TRUE(daemon_->clear_scripts());
    ASSERT_TRUE(call(cmd::set_quick_panel_position_command(), {{"position", "follow_cursor"}}).ok);
    EXPECT_EQ(app_->state<QuickPanelServices>()->placement.mode(),
              zq_desktop::quick_panel::QuickPanelPosition::FollowCursor);
    EXPECT_EQ(settings()["quickPanel"].as_object()["position"], json::value("follow_cursor"));
}

TEST_F(SettingsCommandsTest, UpdatesWaitForTheStartUpListener) {
    // The start-up task holds the lock; a settings change queued behind it sees its outcome.
    set_quick_panel(true, "alt");
    ASSERT_TRUE(start_double_tap_detector(
        *app_, zq_desktop::shell_settings::QuickPanelDoubleTapModifier::Alt));
    ASSERT_TRUE(call(cmd::set_quick_panel_double_tap_modifier_command(), {{"modifier", "alt"}}).ok);
    EXPECT_EQ(app_->state<ModifierDoubleTapMonitor>()->current_modifier(),
              zq_platform::ModifierKey::Alt);
}

}  // namespace
}  // namespace zq_shell::quick_panel::testing
