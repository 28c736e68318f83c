#include "zq_desktop/task_registry/cancellation.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <map>
#include <mutex>
#include <vector>

namespace zq_desktop::task_registry {

struct CancellationToken::Shared {
    std::mutex mutex;
    bool cancelled = false;
    std::uint64_t next_id = 1;
    std::map<std::uint64_t, std::function<void()>> subscribers;
};

CancellationToken::CancellationToken() : shared_(std::make_shared<Shared>()) {}

void CancellationToken::cancel() const {
    std::map<std::uint64_t, std::function<void()>> to_run;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->cancelled) return;
        shared_->cancelled = true;
        to_run.swap(shared_->subscribers);
    }
    // Outside the lock: a subscriber may cancel a child or unsubscribe itself.
    for (auto& [id, fn] : to_run) fn();
}

bool CancellationToken::is_cancelled() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->cancelled;
}

std::uint64_t CancellationToken::subscribe(std::function<void()> fn) const {
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->cancelled) {
            auto id = shared_->next_id++;
            shared_->subscribers.emplace(id, std::move(fn));
            return id;
        }
    }
    fn();
    return 0;
}

void CancellationToken::unsubscribe(std::uint64_t id) const {
    std::lock_guard lock(shared_->mutex);
    shared_->subscribers.erase(id);
}

CancellationToken CancellationToken::child() const {
    CancellationToken c;
    // The child holds no reference back, so a long-lived parent does not keep children alive
    // beyond their subscription.
    std::weak_ptr<Shared> weak = c.shared_;
    subscribe([weak] {
        if (auto s = weak.lock()) CancellationToken(s).cancel();
    });
    return c;
}

boost::asio::awaitable<void> CancellationToken::cancelled() const {
    CancellationToken self = *this;  // the caller's token object may not outlive the wait
    if (self.is_cancelled()) co_return;
    auto executor = co_await boost::asio::this_coro::executor;
    auto timer = std::make_shared<boost::asio::steady_timer>(
        executor, boost::asio::steady_timer::time_point::max());
    std::weak_ptr<boost::asio::steady_timer> weak = timer;
    auto id = self.subscribe([weak, executor] {
        boost::asio::dispatch(executor, [weak] {
            if (auto t = weak.lock()) t->cancel();
        });
    });
    struct Unsubscribe {
        const CancellationToken* token;
        std::uint64_t id;
        ~Unsubscribe() { token->unsubscribe(id); }
    } guard{&self, id};
    while (!self.is_cancelled()) {
        auto [ec] = co_await timer->async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
        // An abort that is not ours (the waiting operation itself was cancelled) ends the wait.
        if (ec && !self.is_cancelled()) {
            if ((co_await boost::asio::this_coro::cancellation_state).cancelled() !=
                boost::asio::cancellation_type::none) {
                co_return;
            }
        }
    }
}

}  // namespace zq_desktop::task_registry
