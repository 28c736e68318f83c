#pragma once
// The shell's probe, asked again and again on a thread of its own while a benchmark drives the
// stand-in: GET /health on a new connection each time, and how long each answer took.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fake_daemon/testing/loopback_connection.hpp>
#include <iomanip>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "percentiles.hpp"

namespace zq_bench {

class HealthProbe {
  public:
    // A probe that gets no answer within this long counts as taking it.
    static constexpr std::chrono::milliseconds kGiveUp{30'000};

    HealthProbe(std::uint16_t port, std::chrono::milliseconds interval)
        : thread_([this, port, interval] {
              while (!stop_) {
                  const auto began = std::chrono::steady_clock::now();
                  fake_daemon::testing::LoopbackConnection connection(port);
                  auto answer = connection.send_request("GET", "/health")
                                    ? connection.answer(kGiveUp)
                                    : std::nullopt;
                  const double ms = std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now() - began)
                                        .count();
                  {
                      std::lock_guard lock(mutex_);
                      times_.push_back(answer && answer->status == 200
                                           ? ms
                                           : static_cast<double>(kGiveUp.count()));
                  }
                  std::this_thread::sleep_until(began + interval);
              }
          }) {}
    ~HealthProbe() { stop(); }
    HealthProbe(const HealthProbe&) = delete;
    HealthProbe& operator=(const HealthProbe&) = delete;

    // Stops asking; the answer times in milliseconds.
    std::vector<double> stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        std::lock_guard lock(mutex_);
        return times_;
    }

  private:
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<double> times_;
    std::thread thread_;  // last: starts once the rest is ready
};

inline void print_answer_times(const std::string& what, const std::vector<double>& ms) {
    std::cout << std::fixed << std::setprecision(1) << what << " (" << ms.size() << " probes): p50 "
              << percentile(ms, 50) << " ms, p90 " << percentile(ms, 90) << " ms, p99 "
              << percentile(ms, 99) << " ms, max " << percentile(ms, 100) << " ms\n";
}

}  // namespace zq_bench
