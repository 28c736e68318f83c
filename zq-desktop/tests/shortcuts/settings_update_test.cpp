#include "zq_desktop/shortcuts/settings_update.hpp"

#include <gtest/gtest.h>

#include <zq_platform/shortcuts_fake.hpp>

namespace zq_desktop::shortcuts {
namespace {

using zq_platform::FakeGlobalShortcuts;

struct FakeStore : ShortcutSettingsStore {
    ShortcutSettings settings;
    std::optional<std::string> fail_fetch;
    std::optional<std::string> fail_save;
    std::vector<ShortcutPatch> saved_patches;
    int saves = 0;

    zq::Result<ShortcutSettings, std::string> fetch() override {
        if (fail_fetch) return zq::fail(*fail_fetch);
        return settings;
    }
    zq::Status<std::string> save_keyboard_shortcuts(const ShortcutPatch& patch) override {
        if (fail_save) return zq::fail(*fail_save);
        ++saves;
        saved_patches.push_back(patch);
        for (const auto& [id, value] : patch) {
            if (value)
                settings.keyboard_shortcuts.insert_or_assign(id, *value);
            else
                settings.keyboard_shortcuts.erase(id);
        }
        return zq::ok();
    }
    zq::Status<std::string> save_quick_panel_enabled(bool enabled) override {
        if (fail_save) return zq::fail(*fail_save);
        ++saves;
        settings.quick_panel_enabled = enabled;
        return zq::ok();
    }
    zq::Status<std::string> save_double_tap_modifier(DoubleTapModifier modifier) override {
        if (fail_save) return zq::fail(*fail_save);
        ++saves;
        settings.double_tap_modifier = modifier;
        return zq::ok();
    }
    zq::Status<std::string> save_quick_panel_position(quick_panel::QuickPanelPosition) override {
        if (fail_save) return zq::fail(*fail_save);
        ++saves;
        return zq::ok();
    }
};

struct IdleProbe : zq_platform::ModifierProbe {
    zq_platform::ModifierSample poll(zq_platform::ModifierKey) override { return {}; }
};

struct SettingsFixture : ::testing::Test {
    FakeStore store;
    std::shared_ptr<FakeGlobalShortcuts> facility = std::make_shared<FakeGlobalShortcuts>();
    CurrentShortcuts current;
    std::optional<MainThreadError> main_thread_error;
    bool probe_fails = false;
    int toggles = 0;
    int panels_created = 0;
    ModifierDoubleTapMonitor monitor{
        [this]() -> zq::Result<std::unique_ptr<zq_platform::ModifierProbe>, std::string> {
            if (probe_fails) return zq::fail(std::string("keyboard cannot be observed"));
            return std::unique_ptr<zq_platform::ModifierProbe>(new IdleProbe);
        },
        [] {}};
    quick_panel::QuickPanelToggleController controller;
    ShortcutCommandContext shortcuts{
        store, current,
        [this](MainThreadWork work) -> zq::Result<zq::Status<std::string>, MainThreadError> {
            if (main_thread_error) return zq::fail(*main_thread_error);
            return work();
        },
        [this] {
            return std::make_unique<PluginShortcutRegistry>(facility, [this] { ++toggles; });
        }};
    QuickPanelCommandContext quick{shortcuts, monitor, controller, [this] { ++panels_created; }};

    void start_with(std::vector<std::string> live) {
        auto registry = shortcuts.make_registry();
        current.replace(register_startup_shortcuts(*registry, live));
    }
};

TEST_F(SettingsFixture, RemovingTheToggleEntryFallsBackToTheDefault) {
    store.settings.quick_panel_enabled = true;
    store.settings.keyboard_shortcuts["global.toggleQuickPanel"] = ShortcutKeyDto::single("alt+q");
    start_with({"alt+q"});
    auto merged = update_keyboard_shortcuts(shortcuts, {{"global.toggleQuickPanel", std::nullopt}});
    ASSERT_TRUE(merged);
    EXPECT_FALSE(merged->count("global.toggleQuickPanel"));
    EXPECT_EQ(facility->registered(), (std::vector<std::string>{"ctrl+alt+v"}));
    EXPECT_EQ(current.current_shortcuts(), (std::vector<std::string>{"ctrl+alt+v"}));
    ASSERT_EQ(store.saved_patches.size(), 1u);
    EXPECT_EQ(store.saved_patches[0].at("global.toggleQuickPanel"), std::nullopt);
}

TEST_F(SettingsFixture, InPageShortcutChangeRegistersNothingButSaves) {
    store.settings.quick_panel_enabled = true;
    start_with({"ctrl+alt+v"});
    auto calls = facility->calls().size();
    ASSERT_TRUE(update_keyboard_shortcuts(
        shortcuts, {{"clipboard.search", ShortcutKeyDto::single("ctrl+f")}}));
    EXPECT_EQ(facility->calls().size(), calls);
    EXPECT_EQ(store.saves, 1);
}

TEST_F(SettingsFixture, DisabledPanelRegistersNothing) {
    ASSERT_TRUE(update_keyboard_shortcuts(
        shortcuts, {{"global.toggleQuickPanel", ShortcutKeyDto::single("alt+z")}}));
    EXPECT_TRUE(facility->calls().empty());
    EXPECT_TRUE(current.current_shortcuts().empty());
}

TEST_F(SettingsFixture, TakenBindingIsAConflictAndTheOldOneStaysLive) {
    store.settings.quick_panel_enabled = true;
    start_with({"ctrl+alt+v"});
    facility->take_by_other_client("alt+z");
    auto result = update_keyboard_shortcuts(
        shortcuts, {{"global.toggleQuickPanel", ShortcutKeyDto::single("alt+z")}});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, SettingsErrorCode::Conflict);
    EXPECT_EQ(result.error().message.rfind("Failed to register shortcut 'alt+z': ", 0), 0u);
    EXPECT_EQ(store.saves, 0);
    EXPECT_EQ(current.current_shortcuts(), (std::vector<std::string>{"ctrl+alt+v"}));
    facility->press("ctrl+alt+v");
    EXPECT_EQ(toggles, 1);
}

TEST_F(SettingsFixture, FailedSaveRestoresTheOldBinding) {
    store.settings.quick_panel_enabled = true;
    start_with({"ctrl+alt+v"});
    store.fail_save = "daemon unreachable";
    auto result = update_keyboard_shortcuts(
        shortcuts, {{"global.toggleQuickPanel", ShortcutKeyDto::single("alt+z")}});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              (SettingsCommandError{SettingsErrorCode::InternalError, "daemon unreachable"}));
    EXPECT_EQ(facility->registered(), (std::vector<std::string>{"ctrl+alt+v"}));
    EXPECT_EQ(current.current_shortcuts(), (std::vector<std::string>{"ctrl+alt+v"}));
}

TEST_F(SettingsFixture, MainThreadFailuresAreInternalErrors) {
    store.settings.quick_panel_enabled = true;
    main_thread_error = MainThreadError{MainThreadFailure::DispatchFailed, "loop closed"};
    auto dispatch = update_keyboard_shortcuts(shortcuts, {});
    ASSERT_FALSE(dispatch);
    EXPECT_EQ(dispatch.error().message, "failed to dispatch to main thread: loop closed");
    main_thread_error = MainThreadError{MainThreadFailure::Dropped, ""};
    EXPECT_EQ(update_keyboard_shortcuts(shortcuts, {}).error().message,
              "main thread dropped shortcut update result");
    EXPECT_EQ(set_quick_panel_enabled(quick, false).error().message,
              "main thread dropped quick panel update result");
    store.fail_fetch = "no connection";
    EXPECT_EQ(update_keyboard_shortcuts(shortcuts, {}).error(),
              (SettingsCommandError{SettingsErrorCode::InternalError, "no connection"}));
}

TEST_F(SettingsFixture, EnableAndDisableMoveEverySideEffectTogether) {
    store.settings.double_tap_modifier = DoubleTapModifier::Alt;
    ASSERT_TRUE(set_quick_panel_enabled(quick, false));  // already off: nothing happens
    EXPECT_EQ(store.saves, 0);

    ASSERT_TRUE(set_quick_panel_enabled(quick, true));
    EXPECT_EQ(panels_created, 1);
    EXPECT_EQ(facility->registered(), (std::vector<std::string>{"ctrl+alt+v"}));
    EXPECT_EQ(monitor.current_modifier(), DoubleTapModifier::Alt);
    EXPECT_EQ(current.current_shortcuts(), (std::vector<std::string>{"ctrl+alt+v"}));
    EXPECT_EQ(controller.flags(), (quick_panel::ToggleFlags{true, true, false, false}));

    ASSERT_TRUE(set_quick_panel_enabled(quick, false));
    EXPECT_TRUE(facility->registered().empty());
    EXPECT_FALSE(monitor.is_watching());
    EXPECT_TRUE(current.current_shortcuts().empty());
    EXPECT_FALSE(controller.flags().enabled);
}

TEST_F(SettingsFixture, EnableRollsBackWhenTheListenerCannotStart) {
    store.settings.double_tap_modifier = DoubleTapModifier::Control;
    probe_fails = true;
    auto result = set_quick_panel_enabled(quick, true);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              (SettingsCommandError{SettingsErrorCode::Conflict, "keyboard cannot be observed"}));
    EXPECT_TRUE(facility->registered().empty());
    EXPECT_FALSE(store.settings.quick_panel_enabled);
    EXPECT_FALSE(controller.flags().initialized);
}

TEST_F(SettingsFixture, EnableRollsBackWhenSavingFails) {
    store.settings.double_tap_modifier = DoubleTapModifier::Alt;
    store.fail_save = "PUT failed";
    auto result = set_quick_panel_enabled(quick, true);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, SettingsErrorCode::InternalError);
    EXPECT_TRUE(facility->registered().empty());
    EXPECT_FALSE(monitor.is_watching());
    EXPECT_TRUE(current.current_shortcuts().empty());
}

TEST_F(SettingsFixture, ModifierChosenWhileOffAppliesOnEnable) {
    ASSERT_TRUE(set_quick_panel_double_tap_modifier(quick, DoubleTapModifier::Meta));
    EXPECT_EQ(store.settings.double_tap_modifier, DoubleTapModifier::Meta);
    EXPECT_FALSE(monitor.is_watching());
    ASSERT_TRUE(set_quick_panel_enabled(quick, true));
    EXPECT_EQ(monitor.current_modifier(), DoubleTapModifier::Meta);
    auto saves = store.saves;
    ASSERT_TRUE(set_quick_panel_double_tap_modifier(quick, DoubleTapModifier::Meta));
    EXPECT_EQ(store.saves, saves);  // unchanged: not saved again

    store.fail_save = "PUT failed";
    ASSERT_FALSE(set_quick_panel_double_tap_modifier(quick, DoubleTapModifier::Alt));
    EXPECT_EQ(monitor.current_modifier(), DoubleTapModifier::Meta);  // previous re-applied
}

TEST_F(SettingsFixture, PlacementModeChangesOnlyAfterASuccessfulSave) {
    quick_panel::PlacementState placement;
    store.fail_save = "PUT failed";
    auto failed =
        set_quick_panel_position(store, placement, quick_panel::QuickPanelPosition::FollowCursor);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(),
              (SettingsCommandError{SettingsErrorCode::InternalError, "PUT failed"}));
    EXPECT_EQ(placement.mode(), quick_panel::QuickPanelPosition::Center);
    store.fail_save.reset();
    ASSERT_TRUE(
        set_quick_panel_position(store, placement, quick_panel::QuickPanelPosition::FollowCursor));
    EXPECT_EQ(placement.mode(), quick_panel::QuickPanelPosition::FollowCursor);
}

TEST_F(SettingsFixture, StartupSkipsRefusedBindings) {
    facility->take_by_other_client("alt+q");
    start_with({"alt+q", "ctrl+alt+v"});
    EXPECT_EQ(current.current_shortcuts(), (std::vector<std::string>{"ctrl+alt+v"}));
    start_double_tap_listener(monitor, DoubleTapModifier::Control);
    EXPECT_EQ(monitor.current_modifier(), DoubleTapModifier::Control);
}

}  // namespace
}  // namespace zq_desktop::shortcuts
