#pragma once
// In-memory global shortcuts for tests: records registrations, refuses combinations on request
// ("taken by another application") and delivers presses and releases on the caller's thread.

#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "zq_platform/shortcuts.hpp"

namespace zq_platform {

class FakeGlobalShortcuts : public GlobalShortcuts {
  public:
    zq::Status<std::string> register_shortcut(std::string_view accelerator,
                                              ShortcutHandler handler) override;
    zq::Status<std::string> unregister_shortcut(std::string_view accelerator) override;
    bool is_registered(std::string_view accelerator) const override;

    // Makes later registrations of this combination fail as if another client held it.
    void take_by_other_client(std::string_view accelerator);
    // Delivers an event to the handler of the combination; false when none is registered.
    bool press(std::string_view accelerator);
    bool release(std::string_view accelerator);

    // Canonical texts of the live registrations, sorted.
    std::vector<std::string> registered() const;
    // Every register/unregister call in order, as "+text" / "-text" with the text as given.
    std::vector<std::string> calls() const;

  private:
    bool deliver(std::string_view accelerator, ShortcutState state);

    mutable std::mutex mutex_;
    std::map<std::string, ShortcutHandler> handlers_;
    std::set<std::string> taken_;
    std::vector<std::string> calls_;
};

}  // namespace zq_platform
