#pragma once
// The shell's asynchronous runtime: worker threads running Asio coroutines, and a separate pool for
// blocking work (file reads, dialogs, anything that waits). Registered as managed state.
//
// One worker by default. The runtime's work is waiting on sockets and timers and short handlers in
// between; with several workers each completion was handed from the thread that saw it to another
// one, so every status query of an idle shell woke three or four threads instead of one. Anything
// that blocks belongs on `blocking()`, and must not wait for the runtime from a runtime thread.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <optional>
#include <thread>
#include <vector>

namespace zq_shell::app {

class AsyncRuntime {
  public:
    explicit AsyncRuntime(unsigned workers = 1, unsigned blocking_threads = 4);
    ~AsyncRuntime();
    AsyncRuntime(const AsyncRuntime&) = delete;
    AsyncRuntime& operator=(const AsyncRuntime&) = delete;

    boost::asio::any_io_executor executor() { return io_.get_executor(); }
    boost::asio::io_context& io() { return io_; }
    boost::asio::thread_pool& blocking() { return blocking_; }

    // Ends the workers; pending coroutines are dropped. Must run before the GTK loop is left, or
    // a coroutine waiting for the main thread never resumes.
    void stop();

  private:
    boost::asio::io_context io_;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
    boost::asio::thread_pool blocking_;
    std::vector<std::thread> workers_;
};

}  // namespace zq_shell::app
