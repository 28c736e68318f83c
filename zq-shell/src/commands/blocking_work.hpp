#pragma once
// Blocking work of a command body (file-system calls, asking the file manager over the bus) on the
// runtime's blocking pool, so no asynchronous worker waits on it.

#include <boost/asio/awaitable.hpp>
#include <type_traits>

#include "app/async_runtime.hpp"
#include "commands/invocation.hpp"
#include "quick_panel/blocking.hpp"

namespace zq_shell::commands {

// Without a registered runtime (a bare test application) the work runs in place.
template <class F>
boost::asio::awaitable<std::invoke_result_t<F&>> on_blocking_thread(CommandCall& call, F fn) {
    if (auto runtime = call.state<app::AsyncRuntime>())
        co_return co_await quick_panel::detail::run_blocking(runtime->blocking(), fn);
    co_return fn();
}

}  // namespace zq_shell::commands
