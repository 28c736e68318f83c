#pragma once
// Suspend and resume of the machine, from logind's PrepareForSleep signal on the system bus:
// `true` as the machine goes to sleep, `false` once it has woken up again.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <zq/result.hpp>

namespace zq_platform {

enum class SleepTransition { Suspending, Resumed };
using SleepCallback = std::function<void(SleepTransition)>;

// Alive while notifications are wanted; destroying it ends them.
class SleepMonitor {
  public:
    virtual ~SleepMonitor() = default;
};

struct SleepMonitorOptions {
    // Watch the bus at this D-Bus address instead of the system bus (a test's own logind).
    std::optional<std::string> bus_address;
};

// Subscribes to PrepareForSleep as sent by "org.freedesktop.login1" only. `callback` runs on the
// monitor's own thread. Fails when the bus cannot be reached.
zq::Result<std::unique_ptr<SleepMonitor>, std::string> watch_logind_sleep(
    SleepCallback callback, SleepMonitorOptions options = {});

}  // namespace zq_platform
