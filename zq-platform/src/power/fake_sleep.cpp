#include <vector>

#include "zq_platform/sleep_monitor_fake.hpp"

namespace zq_platform {

namespace {

class FakeMonitor final : public SleepMonitor {
  public:
    FakeMonitor(std::function<void()> release) : release_(std::move(release)) {}
    ~FakeMonitor() override { release_(); }

  private:
    std::function<void()> release_;
};

}  // namespace

std::unique_ptr<SleepMonitor> FakeSleepSource::watch(SleepCallback callback) {
    std::uint64_t id;
    {
        std::lock_guard lock(shared_->mutex);
        id = shared_->next++;
        shared_->callbacks.emplace(id, std::move(callback));
    }
    std::weak_ptr<Shared> weak = shared_;
    return std::make_unique<FakeMonitor>([weak, id] {
        if (auto shared = weak.lock()) {
            std::lock_guard lock(shared->mutex);
            shared->callbacks.erase(id);
        }
    });
}

void FakeSleepSource::transition(SleepTransition transition) {
    std::vector<SleepCallback> callbacks;
    {
        std::lock_guard lock(shared_->mutex);
        for (auto& [id, callback] : shared_->callbacks) callbacks.push_back(callback);
    }
    for (auto& callback : callbacks) callback(transition);
}

std::size_t FakeSleepSource::watchers() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->callbacks.size();
}

}  // namespace zq_platform
