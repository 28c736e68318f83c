#pragma once
// Awaiting blocking work (the double-tap monitor, main-thread hand-overs that wait) on the
// runtime's blocking pool, so no asynchronous worker is held up.

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace zq_shell::quick_panel::detail {

// Runs `fn` on the pool and resumes the caller on its own executor. Exceptions of `fn` are
// rethrown in the awaiting coroutine. `fn` is only borrowed: it lives in the caller's frame, which
// stays suspended until the work is done.
template <class F>
boost::asio::awaitable<std::invoke_result_t<F&>> run_blocking(boost::asio::thread_pool& pool,
                                                              F& fn) {
    namespace asio = boost::asio;
    using R = std::invoke_result_t<F&>;
    using Slot = std::conditional_t<std::is_void_v<R>, bool, R>;
    std::optional<Slot> result;
    std::exception_ptr error;
    co_await asio::async_initiate<const asio::use_awaitable_t<>&, void()>(
        [&pool, &fn, &result, &error](auto handler) {
            auto resume = std::make_shared<decltype(handler)>(std::move(handler));
            asio::post(pool, [&fn, &result, &error, resume] {
                try {
                    if constexpr (std::is_void_v<R>) {
                        fn();
                        result.emplace(true);
                    } else {
                        result.emplace(fn());
                    }
                } catch (...) {
                    error = std::current_exception();
                }
                auto ex = asio::get_associated_executor(*resume);
                asio::post(ex, [resume] { std::move (*resume)(); });
            });
        },
        asio::use_awaitable);
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<R>) co_return std::move(*result);
}

}  // namespace zq_shell::quick_panel::detail
