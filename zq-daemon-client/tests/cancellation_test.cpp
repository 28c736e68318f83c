#include <gtest/gtest.h>

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <chrono>

#include "support.hpp"
#include "zq_daemon_client/http/settings.hpp"

namespace zq_daemon_client::testing {
namespace {

using namespace std::chrono;
using namespace boost::asio::experimental::awaitable_operators;

using CancellationTest = DaemonTest;

// The query client has no time limit of its own: a caller's deadline must be able to abandon a
// request the daemon never answers.
TEST_F(CancellationTest, CallerDeadlineAbandonsHangingRequest) {
    ASSERT_TRUE(daemon->script({{"path", "/settings"}, {"hang", true}}));
    auto started = steady_clock::now();
    auto raced = run_sync([&]() -> boost::asio::awaitable<bool> {
        boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
        timer.expires_after(milliseconds(200));
        auto winner = co_await (http::fetch_daemon_settings(*client) ||
                                timer.async_wait(boost::asio::use_awaitable));
        co_return winner.index() == 1;
    }());
    EXPECT_TRUE(raced) << "the deadline wins";
    EXPECT_LT(steady_clock::now() - started, seconds(5));
}

}  // namespace
}  // namespace zq_daemon_client::testing
