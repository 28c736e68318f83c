#include "zq_desktop/daemon_probe/wait_clock.hpp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace zq_desktop::daemon_probe {
namespace {

class SteadyWaitClock final : public WaitClock {
  public:
    time_point now() override { return std::chrono::steady_clock::now(); }
    boost::asio::awaitable<void> sleep(duration d) override {
        boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, d);
        co_await timer.async_wait(boost::asio::use_awaitable);
    }
};

}  // namespace

std::shared_ptr<WaitClock> steady_wait_clock() {
    static auto clock = std::make_shared<SteadyWaitClock>();
    return clock;
}

}  // namespace zq_desktop::daemon_probe
