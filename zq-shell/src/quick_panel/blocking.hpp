#pragma once
// Awaiting blocking work (the double-tap monitor, main-thread hand-overs that wait) on the
// runtime's blocking pool, so no asynchronous worker is held up.

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <type_traits>

namespace zq_shell::quick_panel::detail {

// Exceptions of `fn` are rethrown in the awaiting coroutine.
template <class F>
boost::asio::awaitable<std::invoke_result_t<F>> run_blocking(boost::asio::thread_pool& pool, F fn) {
    using R = std::invoke_result_t<F>;
    co_return co_await boost::asio::co_spawn(
        pool.get_executor(),
        [fn = std::move(fn)]() mutable -> boost::asio::awaitable<R> { co_return fn(); },
        boost::asio::use_awaitable);
}

}  // namespace zq_shell::quick_panel::detail
