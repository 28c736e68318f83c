#include "zq_desktop/shortcuts/settings_update.hpp"

#include "shortcuts/log.hpp"

namespace zq_desktop::shortcuts {
namespace {

using detail::log_event;
using detail::LogLevel;

constexpr std::string_view kSettingsTarget = "zq_shell::commands::settings";
constexpr std::string_view kQuickPanelTarget = "zq_shell::commands::quick_panel";
constexpr std::string_view kStartupTarget = "zq_shell::bootstrap";

SettingsCommandError internal(std::string message) {
    return {SettingsErrorCode::InternalError, std::move(message)};
}

// Runs a registry swap (and optional preparation) on the main thread; `dropped` names the lost
// answer in the caller's words.
zq::Status<SettingsCommandError> swap_on_main(ShortcutCommandContext& context,
                                              const std::vector<std::string>& old_bindings,
                                              const std::vector<std::string>& new_bindings,
                                              std::function<void()> prepare,
                                              std::string_view dropped) {
    auto answer = context.run_on_main([&]() -> zq::Status<std::string> {
        if (prepare) prepare();
        auto registry = context.make_registry();
        return replace_global_shortcuts(*registry, old_bindings, new_bindings);
    });
    if (!answer) {
        if (answer.error().kind == MainThreadFailure::DispatchFailed) {
            return zq::fail(
                internal("failed to dispatch to main thread: " + answer.error().detail));
        }
        return zq::fail(internal(std::string(dropped)));
    }
    if (!*answer) {
        return zq::fail(SettingsCommandError{SettingsErrorCode::Conflict, answer->error()});
    }
    return zq::ok();
}

zq::Status<SettingsCommandError> apply_modifier(ModifierDoubleTapMonitor& monitor,
                                                DoubleTapModifier modifier) {
    auto applied = monitor.update_double_tap_modifier(modifier);
    if (!applied)
        return zq::fail(SettingsCommandError{SettingsErrorCode::Conflict, applied.error()});
    return zq::ok();
}

struct Transition {
    std::vector<std::string> before;
    std::vector<std::string> after;
    DoubleTapModifier modifier_before;
    DoubleTapModifier modifier_after;
    bool enabled;

    Transition inverse() const {
        return {after, before, modifier_after, modifier_before, !enabled};
    }
};

zq::Status<SettingsCommandError> run_quick_panel_update(QuickPanelCommandContext& context,
                                                        const std::vector<std::string>& before,
                                                        const std::vector<std::string>& after,
                                                        bool enabled) {
    std::function<void()> prepare;
    if (enabled) prepare = context.pre_create_panel;
    return swap_on_main(context.shortcuts, before, after, prepare,
                        "main thread dropped quick panel update result");
}

zq::Status<SettingsCommandError> apply_quick_panel_transition(QuickPanelCommandContext& context,
                                                              const Transition& t) {
    if (auto swapped = run_quick_panel_update(context, t.before, t.after, t.enabled); !swapped) {
        return swapped;
    }
    auto applied = apply_modifier(context.monitor, t.modifier_after);
    if (applied) return applied;
    if (auto back = run_quick_panel_update(context, t.after, t.before, !t.enabled); !back) {
        log_event(LogLevel::Error, kQuickPanelTarget,
                  "Failed to rollback global shortcuts after modifier listener failure",
                  {{"error", back.error().message}});
    }
    if (auto back = apply_modifier(context.monitor, t.modifier_before); !back) {
        log_event(LogLevel::Error, kQuickPanelTarget,
                  "Failed to rollback modifier listener after quick panel state transition failure",
                  {{"error", back.error().message}});
    }
    return applied;
}

}  // namespace

zq::Status<SettingsCommandError> apply_shortcut_update_on_main_thread(
    ShortcutCommandContext& context, const std::vector<std::string>& old_bindings,
    const std::vector<std::string>& new_bindings) {
    return swap_on_main(context, old_bindings, new_bindings, {},
                        "main thread dropped shortcut update result");
}

zq::Result<KeyboardShortcutMap, SettingsCommandError> update_keyboard_shortcuts(
    ShortcutCommandContext& context, const ShortcutPatch& patch) {
    auto saved = context.store.fetch();
    if (!saved) return zq::fail(internal(saved.error()));

    auto merged = saved->keyboard_shortcuts;
    for (const auto& [id, value] : patch) {
        if (value)
            merged.insert_or_assign(id, *value);
        else
            merged.erase(id);
    }
    auto current = context.current.current_shortcuts();
    std::vector<std::string> desired;
    if (saved->quick_panel_enabled) desired = resolve_quick_panel_shortcuts(merged);

    bool differ = current != desired;
    if (differ) {
        if (auto swapped = apply_shortcut_update_on_main_thread(context, current, desired);
            !swapped) {
            return zq::fail(swapped.error());
        }
    }
    if (auto stored = context.store.save_keyboard_shortcuts(patch); !stored) {
        if (differ) {
            if (auto back = apply_shortcut_update_on_main_thread(context, desired, current);
                !back) {
                log_event(LogLevel::Error, kSettingsTarget,
                          "Failed to rollback quick panel global shortcut after settings save "
                          "failure",
                          {{"error", back.error().message}});
            }
        }
        return zq::fail(internal(stored.error()));
    }
    context.current.replace(desired);
    return merged;
}

zq::Status<SettingsCommandError> set_quick_panel_enabled(QuickPanelCommandContext& context,
                                                         bool enabled) {
    auto saved = context.shortcuts.store.fetch();
    if (!saved) return zq::fail(internal(saved.error()));
    if (saved->quick_panel_enabled == enabled) return zq::ok();

    Transition t;
    if (enabled) t.after = resolve_quick_panel_shortcuts(saved->keyboard_shortcuts);
    t.before = context.shortcuts.current.current_shortcuts();
    t.modifier_before = context.monitor.current_modifier();
    t.modifier_after = enabled ? saved->double_tap_modifier : DoubleTapModifier::None;
    t.enabled = enabled;

    if (auto applied = apply_quick_panel_transition(context, t); !applied) return applied;
    if (auto stored = context.shortcuts.store.save_quick_panel_enabled(enabled); !stored) {
        if (auto back = apply_quick_panel_transition(context, t.inverse()); !back) {
            log_event(LogLevel::Error, kQuickPanelTarget,
                      "Failed to roll back quick panel side effects after settings save failure",
                      {{"error", back.error().message}});
        }
        return zq::fail(internal(stored.error()));
    }
    context.shortcuts.current.replace(t.after);
    context.controller.set_enabled(enabled);
    return zq::ok();
}

zq::Status<SettingsCommandError> set_quick_panel_double_tap_modifier(
    QuickPanelCommandContext& context, DoubleTapModifier modifier) {
    auto saved = context.shortcuts.store.fetch();
    if (!saved) return zq::fail(internal(saved.error()));
    bool unchanged = saved->double_tap_modifier == modifier;
    auto previous = context.monitor.current_modifier();
    auto applied_value = saved->quick_panel_enabled ? modifier : DoubleTapModifier::None;
    // Also when unchanged: re-sending resets the detector of a running worker.
    if (auto applied = apply_modifier(context.monitor, applied_value); !applied) return applied;
    if (unchanged) return zq::ok();
    if (auto stored = context.shortcuts.store.save_double_tap_modifier(modifier); !stored) {
        if (auto back = apply_modifier(context.monitor, previous); !back) {
            log_event(LogLevel::Error, kQuickPanelTarget,
                      "Failed to rollback quick panel modifier double-tap listener",
                      {{"error", back.error().message}});
        }
        return zq::fail(internal(stored.error()));
    }
    return zq::ok();
}

zq::Status<SettingsCommandError> set_quick_panel_position(
    ShortcutSettingsStore& store, quick_panel::PlacementState& placement,
    quick_panel::QuickPanelPosition position) {
    if (auto stored = store.save_quick_panel_position(position); !stored) {
        return zq::fail(internal(stored.error()));
    }
    placement.set_quick_panel_position_preference(position);
    return zq::ok();
}

std::vector<std::string> register_startup_shortcuts(ShortcutRegistry& registry,
                                                    const std::vector<std::string>& bindings) {
    std::vector<std::string> registered;
    for (const auto& binding : bindings) {
        if (auto status = registry.register_binding(binding); !status) {
            log_event(LogLevel::Error, kStartupTarget,
                      "Failed to register global shortcut during startup",
                      {{"error", status.error()}, {"shortcut", binding}});
            continue;
        }
        registered.push_back(binding);
    }
    return registered;
}

void start_double_tap_listener(ModifierDoubleTapMonitor& monitor, DoubleTapModifier modifier) {
    if (auto applied = monitor.update_double_tap_modifier(modifier); !applied) {
        log_event(LogLevel::Error, kStartupTarget,
                  "Failed to initialize quick panel modifier double-tap listener",
                  {{"error", applied.error()}});
    }
}

}  // namespace zq_desktop::shortcuts
