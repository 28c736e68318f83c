#pragma once
// Handing work to the main (GTK) thread from the Asio runtime and awaiting its one-shot reply.

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "zq_webview/backend.hpp"

namespace zq_webview {

namespace detail {
template <class R>
struct MainReply {
    using signature = void(std::exception_ptr, R);
};
template <>
struct MainReply<void> {
    using signature = void(std::exception_ptr);
};
}  // namespace detail

// Runs `fn` on the main thread and resumes the awaiting coroutine on its own executor with the
// result. An exception thrown by `fn` is rethrown in the coroutine.
//
// A plain function returning the awaitable, not a coroutine: GCC 12 destroys a coroutine
// parameter twice when it is moved into a lambda inside the co_await expression.
template <class F>
boost::asio::awaitable<std::invoke_result_t<F>> run_on_main(Backend& backend, F fn) {
    using R = std::invoke_result_t<F>;
    using Sig = typename detail::MainReply<R>::signature;
    return boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, Sig>(
        [&backend](auto handler, F work) {
            auto shared = std::make_shared<decltype(handler)>(std::move(handler));
            backend.post_to_main([shared, work = std::move(work)]() mutable {
                auto ex = boost::asio::get_associated_executor(*shared);
                if constexpr (std::is_void_v<R>) {
                    std::exception_ptr error;
                    try {
                        work();
                    } catch (...) {
                        error = std::current_exception();
                    }
                    boost::asio::dispatch(
                        ex, [shared, error]() mutable { std::move (*shared)(error); });
                } else {
                    std::exception_ptr error;
                    std::optional<R> value;
                    try {
                        value.emplace(work());
                    } catch (...) {
                        error = std::current_exception();
                    }
                    boost::asio::dispatch(ex, [shared, error, value = std::move(value)]() mutable {
                        std::move (*shared)(error, value ? std::move(*value) : R{});
                    });
                }
            });
        },
        boost::asio::use_awaitable, std::move(fn));
}

// Shared ownership of something that may only be let go on the main thread (toolkit and script
// engine objects): whichever copy goes last, on whatever thread, the object is deleted there.
template <class T>
std::shared_ptr<T> owned_by_main_thread(Backend& backend, T* object) {
    return std::shared_ptr<T>(object, [&backend](T* p) {
        if (backend.on_main_thread())
            delete p;
        else
            backend.post_to_main([p] { delete p; });
    });
}

}  // namespace zq_webview
