#pragma once
// Time for the scheduler's tests: waits end when the test moves the clock, not when seconds pass,
// and the runtime is polled on the test's own thread, so every step is deterministic.

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "updater/scheduler.hpp"

class VirtualClock {
  public:
    explicit VirtualClock(std::uint64_t start) : now_(start) {}

    zq_shell::updater::SchedulerClock clock() {
        zq_shell::updater::SchedulerClock clock;
        clock.now_unix_secs = [this] { return now_; };
        clock.sleep = [this](std::chrono::seconds duration) -> boost::asio::awaitable<void> {
            namespace asio = boost::asio;
            auto timer = std::make_shared<asio::steady_timer>(
                co_await asio::this_coro::executor, asio::steady_timer::time_point::max());
            const auto id = next_++;
            const auto secs = static_cast<std::uint64_t>(duration.count());
            requested_.push_back(secs);
            sleepers_[id] = {now_ + secs, timer};
            co_await timer->async_wait(asio::as_tuple(asio::use_awaitable));
            sleepers_.erase(id);
        };
        return clock;
    }

    std::uint64_t now() const { return now_; }
    // Moves time on and ends the waits that are due; the test then polls the runtime.
    void advance(std::uint64_t secs) {
        now_ += secs;
        for (auto& [id, sleeper] : sleepers_)
            if (sleeper.deadline <= now_) sleeper.timer->cancel();
    }
    // The durations of every wait asked for, in order.
    const std::vector<std::uint64_t>& requested() const { return requested_; }
    std::size_t pending() const { return sleepers_.size(); }

  private:
    struct Sleeper {
        std::uint64_t deadline;
        std::shared_ptr<boost::asio::steady_timer> timer;
    };
    std::uint64_t now_;
    std::uint64_t next_ = 0;
    std::map<std::uint64_t, Sleeper> sleepers_;
    std::vector<std::uint64_t> requested_;
};
