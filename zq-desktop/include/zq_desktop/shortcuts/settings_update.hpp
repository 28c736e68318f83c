#pragma once
// Settings whose change has operating-system side effects (the quick panel's toggle shortcuts, its
// enabled flag and its double-tap modifier) change only here, in one order: read the saved
// settings, apply the side effect on the main thread, save, undo the side effect when saving fails,
// and only after a successful save update the in-memory records.
//
// These functions block (main-thread hand-overs, the double-tap monitor): the command layer runs
// them on a blocking worker while it holds the keyboard-shortcuts update lock.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <zq/result.hpp>

#include "zq_desktop/quick_panel/main_thread.hpp"
#include "zq_desktop/quick_panel/placement.hpp"
#include "zq_desktop/quick_panel/toggle_controller.hpp"
#include "zq_desktop/shortcuts/bindings.hpp"
#include "zq_desktop/shortcuts/modifier_double_tap_monitor.hpp"
#include "zq_desktop/shortcuts/registry.hpp"

namespace zq_desktop::shortcuts {

using modifier_double_tap_monitor::DoubleTapModifier;
using modifier_double_tap_monitor::ModifierDoubleTapMonitor;

enum class SettingsErrorCode { InternalError, Conflict };
struct SettingsCommandError {
    SettingsErrorCode code;
    std::string message;
    friend bool operator==(const SettingsCommandError&, const SettingsCommandError&) = default;
};

// What these commands read of the daemon's settings.
struct ShortcutSettings {
    bool quick_panel_enabled = false;
    DoubleTapModifier double_tap_modifier = DoubleTapModifier::None;
    KeyboardShortcutMap keyboard_shortcuts;
};

// Action id → new value; none removes the entry (the action falls back to its default).
using ShortcutPatch = std::map<std::string, std::optional<ShortcutKeyDto>, std::less<>>;

// The daemon's settings as these commands use them; errors are the client's texts.
class ShortcutSettingsStore {
  public:
    virtual ~ShortcutSettingsStore() = default;
    virtual zq::Result<ShortcutSettings, std::string> fetch() = 0;
    // Saves section keyboardShortcuts = { shortcuts: patch } (nulls included), nothing else.
    virtual zq::Status<std::string> save_keyboard_shortcuts(const ShortcutPatch& patch) = 0;
    virtual zq::Status<std::string> save_quick_panel_enabled(bool enabled) = 0;
    virtual zq::Status<std::string> save_double_tap_modifier(DoubleTapModifier modifier) = 0;
    virtual zq::Status<std::string> save_quick_panel_position(
        quick_panel::QuickPanelPosition position) = 0;
};

using quick_panel::MainThreadError;
using quick_panel::MainThreadFailure;
using quick_panel::MainThreadRunner;
using quick_panel::MainThreadWork;

// Builds a fresh registry (new toggle action, new chord state); called on the main thread.
using RegistryFactory = std::function<std::unique_ptr<ShortcutRegistry>()>;

struct ShortcutCommandContext {
    ShortcutSettingsStore& store;
    CurrentShortcuts& current;
    MainThreadRunner run_on_main;
    RegistryFactory make_registry;
};

// Swaps old for new registered bindings on the main thread; a refused binding is Conflict.
zq::Status<SettingsCommandError> apply_shortcut_update_on_main_thread(
    ShortcutCommandContext& context, const std::vector<std::string>& old_bindings,
    const std::vector<std::string>& new_bindings);

// Saves the patch and keeps the toggle shortcut registration in step; answers the merged map.
zq::Result<KeyboardShortcutMap, SettingsCommandError> update_keyboard_shortcuts(
    ShortcutCommandContext& context, const ShortcutPatch& patch);

struct QuickPanelCommandContext {
    ShortcutCommandContext shortcuts;
    ModifierDoubleTapMonitor& monitor;
    quick_panel::QuickPanelToggleController& controller;
    // Creates the hidden panel window if it does not exist yet (main thread).
    std::function<void()> pre_create_panel;
};

zq::Status<SettingsCommandError> set_quick_panel_enabled(QuickPanelCommandContext& context,
                                                         bool enabled);
zq::Status<SettingsCommandError> set_quick_panel_double_tap_modifier(
    QuickPanelCommandContext& context, DoubleTapModifier modifier);

// Saves the placement mode; only after a successful save does the next show use it.
zq::Status<SettingsCommandError> set_quick_panel_position(ShortcutSettingsStore& store,
                                                          quick_panel::PlacementState& placement,
                                                          quick_panel::QuickPanelPosition position);

// Start-up: registers each binding on its own; a refused one is logged and skipped. Answers the
// bindings that registered (the initial CurrentShortcuts).
std::vector<std::string> register_startup_shortcuts(ShortcutRegistry& registry,
                                                    const std::vector<std::string>& bindings);
// Start-up: applies the stored modifier to the monitor, logging a failure.
void start_double_tap_listener(ModifierDoubleTapMonitor& monitor, DoubleTapModifier modifier);

}  // namespace zq_desktop::shortcuts
