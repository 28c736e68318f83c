#pragma once
// Time as the lifecycle waits see it: a monotonic "now" and a sleep. The shell uses the steady
// clock and runtime timers; tests substitute a clock whose sleeps advance virtual time at once.

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <memory>

namespace zq_desktop::daemon_probe {

class WaitClock {
  public:
    using duration = std::chrono::steady_clock::duration;
    using time_point = std::chrono::steady_clock::time_point;

    virtual ~WaitClock() = default;
    virtual time_point now() = 0;
    virtual boost::asio::awaitable<void> sleep(duration d) = 0;
};

std::shared_ptr<WaitClock> steady_wait_clock();

}  // namespace zq_desktop::daemon_probe
