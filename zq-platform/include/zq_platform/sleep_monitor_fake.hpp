#pragma once
// In-memory suspend and resume for tests: the test says when the machine sleeps and wakes, and
// every live monitor hears it on the caller's thread.

#include <map>
#include <mutex>

#include "zq_platform/sleep_monitor.hpp"

namespace zq_platform {

class FakeSleepSource {
  public:
    FakeSleepSource() : shared_(std::make_shared<Shared>()) {}

    std::unique_ptr<SleepMonitor> watch(SleepCallback callback);
    // Delivers to every monitor that is still alive.
    void transition(SleepTransition transition);
    std::size_t watchers() const;

  private:
    struct Shared {
        mutable std::mutex mutex;
        std::map<std::uint64_t, SleepCallback> callbacks;
        std::uint64_t next = 0;
    };
    std::shared_ptr<Shared> shared_;
};

}  // namespace zq_platform
