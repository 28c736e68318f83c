// An asynchronous mutex without data: waiters queue in order and resume on their own executors.

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "quick_panel/quick_panel.hpp"

namespace zq_shell::quick_panel {

namespace asio = boost::asio;

KeyboardShortcutsUpdateLock::Guard& KeyboardShortcutsUpdateLock::Guard::operator=(
    Guard&& other) noexcept {
    if (this != &other) {
        release();
        lock_ = std::move(other.lock_);
    }
    return *this;
}

KeyboardShortcutsUpdateLock::Guard::~Guard() {
    release();
}

void KeyboardShortcutsUpdateLock::Guard::release() {
    if (auto lock = std::move(lock_)) lock->unlock();
}

asio::awaitable<void> KeyboardShortcutsUpdateLock::acquire() {
    // Not a coroutine of ours: the caller keeps the lock alive while it waits.
    return asio::async_initiate<const asio::use_awaitable_t<>&, void()>(
        [this](auto handler) {
            auto shared = std::make_shared<decltype(handler)>(std::move(handler));
            auto resume = [shared] {
                auto ex = asio::get_associated_executor(*shared);
                asio::post(ex, [shared]() mutable { std::move (*shared)(); });
            };
            {
                std::lock_guard guard(mutex_);
                if (held_) {
                    waiters_.push_back(std::move(resume));
                    return;
                }
                held_ = true;
            }
            resume();
        },
        asio::use_awaitable);
}

zq::Result<KeyboardShortcutsUpdateLock::Guard, std::string>
KeyboardShortcutsUpdateLock::try_lock() {
    {
        std::lock_guard guard(mutex_);
        if (held_) return zq::fail(std::string("lock is held"));
        held_ = true;
    }
    return Guard(shared_from_this());
}

void KeyboardShortcutsUpdateLock::unlock() {
    std::function<void()> next;
    {
        std::lock_guard guard(mutex_);
        if (waiters_.empty()) {
            held_ = false;
            return;
        }
        // Ownership passes straight to the oldest waiter.
        next = std::move(waiters_.front());
        waiters_.pop_front();
    }
    next();
}

}  // namespace zq_shell::quick_panel
