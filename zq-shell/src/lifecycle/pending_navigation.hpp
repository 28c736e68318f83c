#pragma once
// A route that a native surface (the tray's Settings item) recorded for the main window; the page
// takes it once.

#include <mutex>
#include <optional>
#include <string>

namespace zq_shell::lifecycle {

class PendingNavigation {
  public:
    // Replaces any route already stored.
    void set(std::string route) {
        std::lock_guard lock(mutex_);
        route_ = std::move(route);
    }
    // Takes the stored route out, leaving none.
    std::optional<std::string> take() {
        std::lock_guard lock(mutex_);
        auto route = std::move(route_);
        route_.reset();
        return route;
    }

  private:
    std::mutex mutex_;
    std::optional<std::string> route_;
};

}  // namespace zq_shell::lifecycle
