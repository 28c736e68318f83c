#pragma once
// A small multi-threaded runtime for bridge tests, and helpers to run a coroutine on it and to
// wait for a condition with a deadline.

#include <boost/asio.hpp>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>
#include <zq_testing/eventually.hpp>

namespace zq_daemon_client::ws_bridge::testing {

class Runtime {
  public:
    explicit Runtime(int threads = 2) : guard_(io_.get_executor()) {
        for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { io_.run(); });
    }
    ~Runtime() {
        guard_.reset();
        io_.stop();
        for (auto& t : threads_) t.join();
    }
    boost::asio::any_io_executor executor() { return io_.get_executor(); }

    // Runs `task` on a strand of the runtime and waits for it.
    template <class T>
    T run(boost::asio::awaitable<T> task, std::chrono::seconds limit = std::chrono::seconds(20)) {
        auto future = boost::asio::co_spawn(boost::asio::make_strand(io_), std::move(task),
                                            boost::asio::use_future);
        if (future.wait_for(limit) != std::future_status::ready)
            throw std::runtime_error("coroutine did not finish before the deadline");
        return future.get();
    }

  private:
    boost::asio::io_context io_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard_;
    std::vector<std::thread> threads_;
};

// For states that publish no event.
using zq_testing::eventually;

}  // namespace zq_daemon_client::ws_bridge::testing
