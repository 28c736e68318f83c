#pragma once
// A clock the test sets by hand and a listener that records snapshots and can be awaited.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "activity_hud/emitter.hpp"

namespace zq_shell::activity_hud::testing {

class ManualHudClock final : public ActivityHudClock {
  public:
    std::uint64_t now_ms() const override { return now_.load(); }
    void set(std::uint64_t ms) { now_.store(ms); }

  private:
    std::atomic<std::uint64_t> now_{0};
};

class RecordingListener final : public ActivityHudListener {
  public:
    void on_snapshot(ActivityHudSnapshot snapshot) override {
        {
            std::lock_guard lock(mutex_);
            snapshots_.push_back(std::move(snapshot));
        }
        changed_.notify_all();
    }
    std::size_t count() {
        std::lock_guard lock(mutex_);
        return snapshots_.size();
    }
    ActivityHudSnapshot last() {
        std::lock_guard lock(mutex_);
        return snapshots_.empty() ? ActivityHudSnapshot{} : snapshots_.back();
    }
    bool wait_for_count(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return snapshots_.size() >= n; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ActivityHudSnapshot> snapshots_;
};

struct Hud {
    std::shared_ptr<ManualHudClock> clock = std::make_shared<ManualHudClock>();
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
    std::shared_ptr<ActivityHudEmitter> emitter = ActivityHudEmitter::create(clock, listener);
};

}  // namespace zq_shell::activity_hud::testing
