#pragma once
// Registering the quick panel's toggle bindings with the system-wide shortcut facility: plain
// combinations, leader-and-key chords and double taps of one combination, swapping one set of
// bindings for another with rollback, and the record of what is registered now.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <zq/result.hpp>
#include <zq_platform/shortcuts.hpp>

namespace zq_desktop::shortcuts {

using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;
using ShortcutAction = std::function<void()>;

// A chord completes when its second key comes at most this long after the first (bound included).
inline constexpr std::chrono::nanoseconds kChordWindow = std::chrono::seconds(1);

class ShortcutRegistry {
  public:
    virtual ~ShortcutRegistry() = default;
    // Makes the binding live; an error text on failure.
    virtual zq::Status<std::string> register_binding(std::string_view binding) = 0;
    // Removes the binding; facility errors are no-ops, so this always succeeds.
    virtual zq::Status<std::string> unregister_binding(std::string_view binding) = 0;
};

// The combination expected next and when it was armed; shared by every chord handler of one
// registry, so arming one chord replaces any other armed chord of that registry.
struct ChordState {
    std::optional<std::string> pending;
    std::chrono::steady_clock::time_point pressed_at{};
};

struct SharedChordState {
    std::mutex mutex;
    ChordState state;
};

// Every handler of this registry fires `action` (the quick panel toggle request).
class PluginShortcutRegistry : public ShortcutRegistry {
  public:
    PluginShortcutRegistry(std::shared_ptr<zq_platform::GlobalShortcuts> facility,
                           ShortcutAction action,
                           MonotonicClock clock = &std::chrono::steady_clock::now);

    zq::Status<std::string> register_binding(std::string_view binding) override;
    zq::Status<std::string> unregister_binding(std::string_view binding) override;

    const std::shared_ptr<SharedChordState>& chord_state() const { return chord_; }

  private:
    zq::Status<std::string> register_segment(const std::string& segment,
                                             zq_platform::ShortcutHandler handler);

    std::shared_ptr<zq_platform::GlobalShortcuts> facility_;
    std::shared_ptr<const ShortcutAction> action_;
    std::shared_ptr<SharedChordState> chord_;
    MonotonicClock clock_;
};

// Swaps the registered bindings `old_bindings` for `new_bindings`. On the first new binding that
// fails, the new ones registered so far are removed, the old ones registered again, and that
// binding's error is returned. Never touches CurrentShortcuts.
zq::Status<std::string> replace_global_shortcuts(ShortcutRegistry& registry,
                                                 const std::vector<std::string>& old_bindings,
                                                 const std::vector<std::string>& new_bindings);

// The toggle bindings registered with the system now, in registration order.
class CurrentShortcuts {
  public:
    CurrentShortcuts() = default;
    explicit CurrentShortcuts(std::vector<std::string> initial) : bindings_(std::move(initial)) {}

    std::vector<std::string> current_shortcuts() const;
    void replace(std::vector<std::string> bindings);

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> bindings_;
};

}  // namespace zq_desktop::shortcuts
