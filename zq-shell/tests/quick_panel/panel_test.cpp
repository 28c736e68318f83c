// The quick panel's window, toggle, show protocol, blur rule, paste and typing, shortcuts and the
// double tap, driven through the shell's own entry points and the page's commands.

#include "commands/quick_panel.hpp"
#include "fixture.hpp"

namespace zq_shell::quick_panel::testing {
namespace {

namespace cmd = commands::quick_panel;
using zq_platform::KeyDirection;
using zq_platform::VirtualKey;

class PanelTest : public QuickPanelTest {
  protected:
    // The set-up step with the panel enabled, then the page's readiness.
    void start_enabled() {
        initialize_quick_panel_controller(*app_, true);
        pre_create_quick_panel(*app_);
        ASSERT_TRUE(call(cmd::mark_quick_panel_ready_command()).ok);
    }
};

TEST_F(PanelTest, PreCreatesOneHiddenOffScreenBorderlessWindow) {
    pre_create_quick_panel(*app_);
    pre_create_quick_panel(*app_);
    ASSERT_EQ(backend_->windows().size(), 1u);
    auto w = panel();
    ASSERT_TRUE(w);
    const auto& d = w->definition;
    EXPECT_EQ(d.url, "quick-panel.html");
    EXPECT_EQ(d.title, "Quick Panel");
    EXPECT_EQ(d.width, 392);
    EXPECT_EQ(d.height, 452);
    EXPECT_EQ(d.x, -9999);
    EXPECT_EQ(d.y, -9999);
    EXPECT_FALSE(d.visible);
    EXPECT_FALSE(d.resizable);
    EXPECT_FALSE(d.decorations);
    EXPECT_TRUE(d.transparent);
    EXPECT_TRUE(d.always_on_top);
    EXPECT_TRUE(d.skip_taskbar);
    EXPECT_FALSE(w->visible);
    EXPECT_TRUE(w->page_loading);
    EXPECT_TRUE(logs_.logged({"Quick panel window pre-created"}));
}

TEST_F(PanelTest, ACloseRequestOnlyHidesThePanel) {
    start_enabled();
    show_panel_as_page_does();
    ASSERT_TRUE(pump_until([&] { return panel()->visible; }));
    backend_->user_close("quick-panel");
    backend_->drain();
    ASSERT_TRUE(panel());
    EXPECT_FALSE(panel()->destroyed);
    EXPECT_FALSE(panel()->visible);
}

TEST_F(PanelTest, ToggleQueuedBeforeSetUpOpensOnceThePageIsReady) {
    request_quick_panel_toggle(*app_);  // before the set-up step: queued
    request_quick_panel_toggle(*app_);  // cancels it
    request_quick_panel_toggle(*app_);  // queued again
    initialize_quick_panel_controller(*app_, true);
    pre_create_quick_panel(*app_);
    backend_->drain();
    EXPECT_EQ(prepare_shows(), 0u);

    ASSERT_TRUE(call(cmd::mark_quick_panel_ready_command()).ok);
    ASSERT_TRUE(pump_until([&] { return prepare_shows() == 1; }));
    EXPECT_FALSE(panel()->visible) << "prepared, shown only when the page finalises";
    EXPECT_TRUE(logs_.logged({"Applied queued quick panel toggle after frontend readiness"}));

    // A second readiness report finds nothing queued.
    ASSERT_TRUE(call(cmd::mark_quick_panel_ready_command()).ok);
    backend_->drain();
    EXPECT_EQ(prepare_shows(), 1u);
}

TEST_F(PanelTest, ADeferredPageLoadsWhenAskedFor) {
    initialize_quick_panel_controller(*app_, true);
    pre_create_quick_panel(*app_, true);
    backend_->drain();
    ASSERT_TRUE(panel());
    EXPECT_FALSE(panel()->page_loading);
    load_quick_panel_page(*app_);
    load_quick_panel_page(*app_);
    ASSERT_TRUE(pump_until([&] { return panel()->page_loading; }));
}

TEST_F(PanelTest, APressWhileTheDeferredPageWaitsLoadsItAndOpensOnceReady) {
    initialize_quick_panel_controller(*app_, true);
    pre_create_quick_panel(*app_, true);
    request_quick_panel_toggle(*app_);
    ASSERT_TRUE(pump_until([&] { return panel()->page_loading; }));
    EXPECT_EQ(prepare_shows(), 0u);
    ASSERT_TRUE(call(cmd::mark_quick_panel_ready_command()).ok);
    ASSERT_TRUE(pump_until([&] { return prepare_shows() == 1; }));
}

TEST_F(PanelTest, DisabledPanelDropsToggles) {
    initialize_quick_panel_controller(*app_, false);
    pre_create_quick_panel(*app_);
    ASSERT_TRUE(call(cmd::mark_quick_panel_ready_command()).ok);
    request_quick_panel_toggle(*app_);
    backend_->drain();
    EXPECT_EQ(prepare_shows(), 0u);
    EXPECT_FALSE(app_->state<QuickPanelToggleController>()->flags().pending_toggle);
}

TEST_F(PanelTest, ShowProtocolPlacesShowsAndTogglesBack) {
    set_quick_panel_position_preference(
        *app_, zq_desktop::shell_settings::QuickPanelPosition::FollowCursor);
    start_enabled();
    request_quick_panel_toggle(*app_);
    ASSERT_TRUE(pump_until([&] { return prepare_shows() == 1; }));
    auto w = panel();
    EXPECT_EQ(w->position.x, 106);
    EXPECT_EQ(w->position.y, 106);
    EXPECT_EQ(w->size.width, 392);
    EXPECT_EQ(w->size.height, 452);
    EXPECT_FALSE(w->visible);

    ASSERT_TRUE(call(cmd::set_quick_panel_layout_command(),
                     {{"scale", 1.0}, {"previewExpanded", false}, {"windowScale", 1.0}})
                    .ok);
    ASSERT_TRUE(call(cmd::finalize_quick_panel_show_command()).ok);
    ASSERT_TRUE(pump_until([&] { return w->visible; }));
    EXPECT_EQ(focus_->front(), kPanel);

    // Toggling again hides it and gives the focus back to the application that had it.
    request_quick_panel_toggle(*app_);
    ASSERT_TRUE(pump_until([&] { return !w->visible; }));
    EXPECT_EQ(focus_->front(), kTarget);
    EXPECT_EQ(focus_->keyboard_focus(), kTargetEntry);
}

TEST_F(PanelTest, ShowWithoutWindowCreatesItInline) {
    initialize_quick_panel_controller(*app_, true);
    ASSERT_TRUE(call(cmd::mark_quick_panel_ready_command()).ok);
    request_quick_panel_toggle(*app_);
    ASSERT_TRUE(pump_until([&] { return prepare_shows() == 1; }));
    EXPECT_TRUE(panel());
    EXPECT_TRUE(logs_.logged({"Quick panel not pre-created, creating inline (may activate app)"}));
}

TEST_F(PanelTest, CenteredPlacementAndPreviewExpansion) {
    geometry_->cursor = zq_platform::CursorPoint{1600, 500};
    start_enabled();
    request_quick_panel_toggle(*app_);
    ASSERT_TRUE(pump_until([&] { return prepare_shows() == 1; }));
    auto w = panel();
    EXPECT_EQ(w->position.x, 764);
    EXPECT_EQ(w->position.y, 314);

    // 764 + 760 fits a 1920-wide monitor: grows to the right.
    auto side = call(cmd::resolve_quick_panel_expand_side_command(), {{"scale", 1.0}});
    ASSERT_TRUE(side.ok);
    EXPECT_EQ(side.payload, json::value("right"));
    ASSERT_TRUE(call(cmd::set_quick_panel_layout_command(),
                     {{"scale", 1.0}, {"previewExpanded", true}, {"windowScale", 1.0}})
                    .ok);
    ASSERT_TRUE(pump_until([&] { return w->size.width == 760; }));
    EXPECT_EQ(w->position.x, 764);
}

TEST_F(PanelTest, LayoutRefusesAMissingScale) {
    start_enabled();
    auto reply = call(cmd::set_quick_panel_layout_command(),
                      {{"scale", nullptr}, {"previewExpanded", false}, {"windowScale", 1.0}});
    EXPECT_FALSE(reply.ok);
    ASSERT_TRUE(reply.payload.is_string());
    EXPECT_NE(std::string(reply.payload.as_string()).find("scale"), std::string::npos);
}

TEST_F(PanelTest, BlurRuleCountsFromTheLatestShowPreparation) {
    start_enabled();
    show_panel_as_page_does();
    auto w = panel();
    ASSERT_TRUE(pump_until([&] { return w->visible; }));

    // 150 ms after the show: the panel's own appearance; nothing is verified.
    clock_.advance(150ms);
    backend_->focus_changed("quick-panel", false);
    EXPECT_TRUE(logs_.logged(
        {"Quick panel blur suppressed (within show debounce window)", "elapsed_ms", "150"}));

    // Lost and regained within the verification delay: spurious, the panel stays.
    clock_.advance(200ms);
    backend_->focus_changed("quick-panel", false);
    backend_->focus_changed("quick-panel", true);
    ASSERT_TRUE(pump_until([&] {
        return logs_.logged({"Quick panel focus returned after blur — spurious event, not hiding"});
    }));
    EXPECT_TRUE(w->visible);

    // 350 ms after the show and not regained: hidden once verified.
    backend_->focus_changed("quick-panel", false);
    ASSERT_TRUE(pump_until([&] { return !w->visible; }));
    EXPECT_TRUE(logs_.logged({"Quick panel lost focus (verified), hiding"}));
}

TEST_F(PanelTest, ABlurVerifiedAfterTheNextShowWasPreparedLeavesThatShowOnScreen) {
    start_enabled();
    show_panel_as_page_does();
    auto w = panel();
    ASSERT_TRUE(pump_until([&] { return w->visible; }));

    // Dismissed 350 ms after its show: the focus goes back and the blur is to be verified.
    clock_.advance(350ms);
    close_quick_panel(*app_);
    backend_->focus_changed("quick-panel", false);
    // The next show is prepared and shown before the verification runs; its focus comes later.
    const auto before = prepare_shows();
    request_quick_panel_toggle(*app_);
    ASSERT_TRUE(pump_until([&] { return prepare_shows() > before; }));
    show_and_focus_quick_panel(*app_);
    backend_->focus_changed("quick-panel", false);  // the window manager has not given it yet
    ASSERT_TRUE(pump_until([&] {
        return logs_.logged({"Quick panel focus returned after blur — spurious event, not hiding"});
    }));
    EXPECT_TRUE(w->visible);
    EXPECT_FALSE(logs_.logged({"Quick panel lost focus (verified), hiding"}));
}

TEST_F(PanelTest, PasteRestoresThePreviousApplicationOnce) {
    start_enabled();
    show_panel_as_page_does();
    ASSERT_TRUE(pump_until([&] { return panel()->visible; }));

    auto pasted = call(cmd::paste_to_previous_app_command());
    ASSERT_TRUE(pasted.ok) << json::serialize(pasted.payload);
    EXPECT_FALSE(panel()->visible);
    EXPECT_EQ(focus_->front(), kTarget);
    const std::vector<zq_platform::VirtualKeyEvent> ctrl_v{
        {KeyDirection::Down, VirtualKey::Control},
        {KeyDirection::Down, VirtualKey::V},
        {KeyDirection::Up, VirtualKey::V},
        {KeyDirection::Up, VirtualKey::Control}};
    ASSERT_EQ(keys_->key_batches().size(), 1u);
    EXPECT_EQ(keys_->key_batches()[0], ctrl_v);

    auto again = call(cmd::paste_to_previous_app_command());
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.payload, json::value("No previous foreground window captured"));
    EXPECT_EQ(keys_->key_batches().size(), 1u) << "no keys without a captured application";
}

TEST_F(PanelTest, PasteFramesCtrlVWithAltStillHeld) {
    start_enabled();
    show_panel_as_page_does();
    keys_->set_key_state([](VirtualKey k) { return k == VirtualKey::Menu; });
    ASSERT_TRUE(call(cmd::paste_to_previous_app_command()).ok);
    ASSERT_EQ(keys_->key_batches().size(), 1u);
    const auto batch = keys_->key_batches()[0];
    ASSERT_EQ(batch.size(), 6u);
    EXPECT_EQ(batch.front(), (zq_platform::VirtualKeyEvent{KeyDirection::Up, VirtualKey::Menu}));
    EXPECT_EQ(batch.back(), (zq_platform::VirtualKeyEvent{KeyDirection::Down, VirtualKey::Menu}));
}

TEST_F(PanelTest, TypingFilePaths) {
    start_enabled();
    struct Case {
        const char* name;
        json::array paths;
        std::optional<std::size_t> events;  // none: refused with the text below
        const char* error;
        bool panel_stays;
    };
    const std::vector<Case> cases{
        {"two lines", {"/a/b/c.t", "/d/e/f.txt"}, 38, "", false},
        {"outside the BMP", {"/x\xF0\x9F\x98\x80"}, 2 * 2 + 4, "", false},
        {"empty list", {}, std::nullopt, "No valid file paths were provided", true},
        {"an empty path", {"/a", ""}, std::nullopt, "No valid file paths were provided", true},
        {"a line feed inside", {"/a\nrm"}, std::nullopt, "No valid file paths were provided", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show_panel_as_page_does();
        ASSERT_TRUE(pump_until([&] { return panel()->visible; }));
        const auto before = keys_->unicode_batches().size();
        auto reply = call(cmd::type_file_paths_to_previous_app_command(),
                          {{"request", json::object{{"filePaths", c.paths}}}});
        if (c.events) {
            ASSERT_TRUE(reply.ok) << json::serialize(reply.payload);
            ASSERT_EQ(keys_->unicode_batches().size(), before + 1);
            EXPECT_EQ(keys_->unicode_batches().back().size(), *c.events);
            EXPECT_EQ(focus_->front(), kTarget);
        } else {
            EXPECT_FALSE(reply.ok);
            EXPECT_EQ(reply.payload, json::value(c.error));
            EXPECT_EQ(keys_->unicode_batches().size(), before);
        }
        EXPECT_EQ(panel()->visible, c.panel_stays);
        if (panel()->visible) call(cmd::dismiss_quick_panel_command());
        pump_until([&] { return !panel()->visible; });
    }
}

TEST_F(PanelTest, TypingIntoAClosedApplicationBringsThePanelBack) {
    start_enabled();
    show_panel_as_page_does();
    focus_->close(kTarget);
    const auto shows = prepare_shows();
    auto reply = call(cmd::type_file_paths_to_previous_app_command(),
                      {{"request", json::object{{"filePaths", json::array{"/a"}}}}});
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.payload, json::value("Stored previous app window handle is no longer valid"));
    EXPECT_EQ(prepare_shows(), shows + 1) << "a new show is prepared for the page";
}

TEST_F(PanelTest, StartUpShortcutsSkipARefusedBindingAndToggleThePanel) {
    shortcuts_->take_by_other_client("alt+q");
    start_enabled();
    register_quick_panel_shortcuts(
        *app_, {{"global.toggleQuickPanel",
                 zq_desktop::shortcuts::ShortcutKeyDto::multiple({"Alt+Q", "Ctrl + Alt + V"})}});
    EXPECT_EQ(app_->state<CurrentShortcuts>()->current_shortcuts(),
              std::vector<std::string>{"ctrl+alt+v"});
    EXPECT_TRUE(logs_.logged({"Failed to register global shortcut during startup", "alt+q"}));

    ASSERT_TRUE(shortcuts_->press("ctrl+alt+v"));
    ASSERT_TRUE(pump_until([&] { return prepare_shows() == 1; }));
}

TEST_F(PanelTest, ChordSecondKeyAfterTheWindowDoesNothing) {
    start_enabled();
    register_quick_panel_shortcuts(
        *app_, {{"global.toggleQuickPanel",
                 zq_desktop::shortcuts::ShortcutKeyDto::single("ctrl+k ctrl+v")}});
    ASSERT_TRUE(shortcuts_->press("ctrl+k"));
    clock_.advance(1001ms);
    ASSERT_TRUE(shortcuts_->press("ctrl+v"));
    backend_->drain();
    EXPECT_EQ(prepare_shows(), 0u);

    ASSERT_TRUE(shortcuts_->press("ctrl+k"));
    clock_.advance(1000ms);
    ASSERT_TRUE(shortcuts_->press("ctrl+v"));
    ASSERT_TRUE(pump_until([&] { return prepare_shows() == 1; }));
}

TEST_F(PanelTest, DoubleTapOfTheModifierTogglesThePanel) {
    start_enabled();
    // Baseline, then two clean taps whose releases are 200 ms apart on the monitor's clock.
    probe_script_ = {{false, false}, {true, false}, {false, false}, {true, false}, {false, false}};
    ASSERT_TRUE(start_double_tap_detector(
        *app_, zq_desktop::shell_settings::QuickPanelDoubleTapModifier::Alt));
    ASSERT_TRUE(pump_until([&] { return prepare_shows() == 1; }));
    EXPECT_EQ(app_->state<ModifierDoubleTapMonitor>()->current_modifier(),
              zq_platform::ModifierKey::Alt);
}

TEST_F(PanelTest, DoubleTapStartUpFailureIsLoggedAndReleasesTheLock) {
    probe_error_ = "no keyboard here";
    ASSERT_TRUE(start_double_tap_detector(
        *app_, zq_desktop::shell_settings::QuickPanelDoubleTapModifier::Control));
    auto lock = app_->state<KeyboardShortcutsUpdateLock>();
    // The start-up task holds the lock until it has logged.
    auto acquired = asio::co_spawn(
        runtime_->executor(),
        [lock]() -> asio::awaitable<bool> {
            co_await lock->acquire();
            KeyboardShortcutsUpdateLock::Guard guard(lock);
            co_return guard.owns();
        },
        asio::use_future);
    ASSERT_EQ(acquired.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(acquired.get());
    EXPECT_TRUE(logs_.logged(
        {"Failed to initialize quick panel modifier double-tap listener", "no keyboard here"}));
    EXPECT_EQ(app_->state<ModifierDoubleTapMonitor>()->current_modifier(),
              zq_platform::ModifierKey::None);
}

TEST_F(PanelTest, StartUpReservationFailsWhileTheLockIsHeld) {
    auto held = app_->state<KeyboardShortcutsUpdateLock>()->try_lock();
    ASSERT_TRUE(held);
    auto started = start_double_tap_detector(
        *app_, zq_desktop::shell_settings::QuickPanelDoubleTapModifier::Alt);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), "failed to reserve shortcut startup transition: lock is held");
    EXPECT_TRUE(start_double_tap_detector(
        *app_, zq_desktop::shell_settings::QuickPanelDoubleTapModifier::Disabled));
}

TEST_F(PanelTest, PlatformAnswers) {
    auto availability = call(cmd::get_quick_panel_double_tap_availability_command());
    ASSERT_TRUE(availability.ok);
    EXPECT_EQ(availability.payload, json::value("supported"));
    auto compositor = call(cmd::quick_panel_uses_compositor_shortcuts_command());
    ASSERT_TRUE(compositor.ok);
    EXPECT_EQ(compositor.payload, json::value(false));
}

}  // namespace
}  // namespace zq_shell::quick_panel::testing
