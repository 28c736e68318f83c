#include "zq_desktop/shortcuts/registry.hpp"

#include <algorithm>

#include "shortcuts/log.hpp"
#include "zq_desktop/shortcuts/bindings.hpp"

namespace zq_desktop::shortcuts {
namespace {

using detail::log_event;
using detail::LogLevel;
using zq_platform::ShortcutState;

constexpr std::string_view kTarget = "zq_desktop::shortcuts";

bool within_chord_window(std::chrono::steady_clock::time_point pressed_at,
                         std::chrono::steady_clock::time_point now) {
    auto elapsed = now > pressed_at ? now - pressed_at : std::chrono::nanoseconds::zero();
    return elapsed <= kChordWindow;
}

void handle_plain_shortcut(const std::string& segment, const ShortcutAction& action,
                           ShortcutState state) {
    if (state != ShortcutState::Pressed) return;
    log_event(LogLevel::Info, kTarget, "Global shortcut triggered", {{"shortcut", segment}});
    action();
}

void handle_double_tap_chord(const std::string& first, const std::string& second,
                             SharedChordState& chord, const MonotonicClock& clock,
                             const ShortcutAction& action, ShortcutState state) {
    if (state != ShortcutState::Pressed) return;
    auto now = clock();
    {
        std::lock_guard lock(chord.mutex);
        auto& s = chord.state;
        bool completes = first == second && s.pending && *s.pending == second &&
                         within_chord_window(s.pressed_at, now);
        if (!completes) {
            s.pending = second;
            s.pressed_at = now;
            return;
        }
        s.pending.reset();
    }
    log_event(LogLevel::Info, kTarget, "Global chord (double tap) triggered",
              {{"shortcut", first}});
    action();
}

void handle_leader_chord_key(const std::string& second, SharedChordState& chord,
                             const MonotonicClock& clock, const ShortcutAction& action,
                             ShortcutState state) {
    if (state != ShortcutState::Pressed) return;
    auto now = clock();
    {
        std::lock_guard lock(chord.mutex);
        auto& s = chord.state;
        if (!s.pending || *s.pending != second || !within_chord_window(s.pressed_at, now)) return;
        s.pending.reset();
    }
    log_event(LogLevel::Info, kTarget, "Global chord (leader+key) triggered",
              {{"shortcut", second}});
    action();
}

}  // namespace

PluginShortcutRegistry::PluginShortcutRegistry(
    std::shared_ptr<zq_platform::GlobalShortcuts> facility, ShortcutAction action,
    MonotonicClock clock)
    : facility_(std::move(facility)),
      action_(std::make_shared<const ShortcutAction>(std::move(action))),
      chord_(std::make_shared<SharedChordState>()),
      clock_(std::move(clock)) {}

zq::Status<std::string> PluginShortcutRegistry::register_segment(
    const std::string& segment, zq_platform::ShortcutHandler handler) {
    // An earlier registration of the same combination (with its handler) must go first; the
    // facility keeps one handler per combination.
    if (auto gone = facility_->unregister_shortcut(segment); !gone) {
        log_event(LogLevel::Warn, kTarget,
                  "Defensive unregister before registering global shortcut failed",
                  {{"error", gone.error()}, {"shortcut", segment}});
    }
    if (auto registered = facility_->register_shortcut(segment, std::move(handler)); !registered) {
        log_event(LogLevel::Error, kTarget, "Failed to register global shortcut",
                  {{"error", registered.error()}, {"shortcut", segment}});
        return zq::fail("Failed to register shortcut '" + segment + "': " + registered.error());
    }
    return zq::ok();
}

zq::Status<std::string> PluginShortcutRegistry::register_binding(std::string_view binding) {
    auto segments = chord_segments(binding);
    if (segments.empty()) {
        log_event(LogLevel::Warn, kTarget,
                  "Ignoring global shortcut with unexpected chord segment count",
                  {{"shortcut", std::string(binding)}});
        return zq::ok();
    }
    auto action = action_;
    if (segments.size() == 2) {
        const auto first = segments[0];
        const auto second = segments[1];
        auto chord = chord_;
        auto clock = clock_;
        auto status = register_segment(first, [=](ShortcutState state) {
            handle_double_tap_chord(first, second, *chord, clock, *action, state);
        });
        if (!status) return status;
        if (second != first) {
            status = register_segment(second, [=](ShortcutState state) {
                handle_leader_chord_key(second, *chord, clock, *action, state);
            });
            if (!status) {
                // A leader left behind would only arm a chord that can never complete, and it
                // would keep the combination from other applications: take it back.
                (void)facility_->unregister_shortcut(first);
                return status;
            }
        }
    } else {
        const auto segment = segments[0];
        auto status = register_segment(
            segment, [=](ShortcutState state) { handle_plain_shortcut(segment, *action, state); });
        if (!status) return status;
    }
    log_event(LogLevel::Info, kTarget, "Global shortcut registered",
              {{"shortcut", std::string(binding)}});
    return zq::ok();
}

zq::Status<std::string> PluginShortcutRegistry::unregister_binding(std::string_view binding) {
    for (const auto& segment : chord_segments(binding)) {
        if (auto gone = facility_->unregister_shortcut(segment); !gone) {
            log_event(LogLevel::Warn, kTarget,
                      "Unregister global shortcut returned error; treating as no-op per trait "
                      "contract",
                      {{"error", gone.error()}, {"shortcut", segment}});
        }
    }
    return zq::ok();
}

zq::Status<std::string> replace_global_shortcuts(ShortcutRegistry& registry,
                                                 const std::vector<std::string>& old_bindings,
                                                 const std::vector<std::string>& new_bindings) {
    for (const auto& binding : old_bindings) {
        if (auto gone = registry.unregister_binding(binding); !gone) {
            log_event(LogLevel::Warn, kTarget, "Failed to unregister old global shortcut",
                      {{"error", gone.error()}, {"shortcut", binding}});
        }
    }
    for (const auto& binding : new_bindings) {
        if (std::find(old_bindings.begin(), old_bindings.end(), binding) == old_bindings.end()) {
            (void)registry.unregister_binding(binding);
        }
    }
    for (std::size_t i = 0; i < new_bindings.size(); ++i) {
        auto status = registry.register_binding(new_bindings[i]);
        if (status) continue;
        log_event(LogLevel::Warn, kTarget, "New shortcut registration failed, rolling back",
                  {{"error", status.error()}, {"shortcut", new_bindings[i]}});
        for (std::size_t j = 0; j < i; ++j) (void)registry.unregister_binding(new_bindings[j]);
        for (const auto& binding : old_bindings) {
            if (auto again = registry.register_binding(binding); !again) {
                log_event(LogLevel::Error, kTarget, "Failed to rollback old global shortcut",
                          {{"error", again.error()}, {"shortcut", binding}});
            }
        }
        return status;
    }
    return zq::ok();
}

std::vector<std::string> CurrentShortcuts::current_shortcuts() const {
    std::lock_guard lock(mutex_);
    return bindings_;
}

void CurrentShortcuts::replace(std::vector<std::string> bindings) {
    std::lock_guard lock(mutex_);
    bindings_ = std::move(bindings);
}

}  // namespace zq_desktop::shortcuts
