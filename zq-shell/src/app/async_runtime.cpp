#include "app/async_runtime.hpp"

#include <pthread.h>

namespace zq_shell::app {

AsyncRuntime::AsyncRuntime(unsigned workers, unsigned blocking_threads)
    : io_(static_cast<int>(workers)),
      work_(boost::asio::make_work_guard(io_)),
      blocking_(blocking_threads) {
    for (unsigned i = 0; i < workers; ++i) {
        workers_.emplace_back([this] {
            pthread_setname_np(pthread_self(), "zq-runtime");
            io_.run();
        });
    }
}

AsyncRuntime::~AsyncRuntime() {
    stop();
}

void AsyncRuntime::stop() {
    work_.reset();
    io_.stop();
    for (auto& t : workers_)
        if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
    workers_.clear();
    blocking_.stop();
}

}  // namespace zq_shell::app
