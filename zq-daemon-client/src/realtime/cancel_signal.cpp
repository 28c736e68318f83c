#include "zq_daemon_client/realtime/cancel_signal.hpp"

#include <map>
#include <mutex>
#include <vector>

namespace zq_daemon_client::ws_bridge {

struct CancelSignal::Shared {
    std::mutex mutex;
    bool cancelled = false;
    std::uint64_t next_id = 1;
    std::map<std::uint64_t, std::function<void()>> callbacks;
};

CancelSignal::CancelSignal() : shared_(std::make_shared<Shared>()) {}

void CancelSignal::cancel() const {
    std::map<std::uint64_t, std::function<void()>> callbacks;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->cancelled) return;
        shared_->cancelled = true;
        callbacks.swap(shared_->callbacks);
    }
    for (auto& [id, fn] : callbacks) fn();
}

bool CancelSignal::is_cancelled() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->cancelled;
}

std::uint64_t CancelSignal::subscribe(std::function<void()> fn) const {
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->cancelled) {
            auto id = shared_->next_id++;
            shared_->callbacks.emplace(id, std::move(fn));
            return id;
        }
    }
    fn();
    return 0;
}

void CancelSignal::unsubscribe(std::uint64_t id) const {
    if (id == 0) return;
    std::lock_guard lock(shared_->mutex);
    shared_->callbacks.erase(id);
}

}  // namespace zq_daemon_client::ws_bridge
