#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <zq_webview/headless.hpp>
#include <zq_webview/main_thread.hpp>

using namespace zq_webview;
namespace asio = boost::asio;

TEST(RunOnMain, ResumesTheCoroutineWithTheMainThreadsResult) {
    auto backend = make_headless_backend();
    App app(backend);
    asio::io_context io;
    auto guard = asio::make_work_guard(io);
    std::thread runtime([&] { io.run(); });

    std::thread::id main_id;
    std::promise<std::pair<int, std::thread::id>> done;
    app.run([&](App&) {
        main_id = std::this_thread::get_id();
        asio::co_spawn(
            io,
            [&]() -> asio::awaitable<void> {
                int value = co_await run_on_main(*backend, [&] {
                    EXPECT_TRUE(backend->on_main_thread());
                    return 41 + 1;
                });
                bool threw = false;
                try {
                    co_await run_on_main(*backend, [] { throw std::runtime_error("boom"); });
                } catch (const std::runtime_error&) {
                    threw = true;
                }
                EXPECT_TRUE(threw);
                done.set_value({value, std::this_thread::get_id()});
                app.request_exit(0);
            },
            asio::detached);
    });
    auto [value, resumed_on] = done.get_future().get();
    EXPECT_EQ(value, 42);
    EXPECT_NE(resumed_on, main_id);
    guard.reset();
    runtime.join();
}

TEST(RunOnMain, ACallableOwningMemoryIsDestroyedOnce) {
    auto backend = make_headless_backend();
    App app(backend);
    asio::io_context io;
    auto guard = asio::make_work_guard(io);
    std::thread runtime([&] { io.run(); });
    std::promise<std::string> done;
    app.run([&](App&) {
        asio::co_spawn(
            io,
            [&]() -> asio::awaitable<void> {
                std::string owned(64, 'x');  // heap storage, so a double destruction shows
                auto work = [owned] { return owned + "!"; };
                auto text = co_await run_on_main(*backend, std::move(work));
                done.set_value(text);
                app.request_exit(0);
            },
            asio::detached);
    });
    EXPECT_EQ(done.get_future().get(), std::string(64, 'x') + "!");
    guard.reset();
    runtime.join();
}

// What the main thread owns is deleted there, also when its last copy goes on the runtime.
TEST(OwnedByMainThread, TheLastCopyDroppedElsewhereIsDeletedOnTheMainThread) {
    auto backend = make_headless_backend();
    App app(backend);
    struct Probe {
        std::thread::id* died_on;
        ~Probe() { *died_on = std::this_thread::get_id(); }
    };
    std::thread::id died_on;
    auto owned = owned_by_main_thread(*backend, new Probe{&died_on});
    std::thread([copy = std::move(owned)]() mutable { copy.reset(); }).join();
    EXPECT_EQ(died_on, std::thread::id{}) << "deleted off the main thread";
    backend->drain();
    EXPECT_EQ(died_on, std::this_thread::get_id());

    died_on = {};
    owned_by_main_thread(*backend, new Probe{&died_on}).reset();
    EXPECT_EQ(died_on, std::this_thread::get_id()) << "dropped on the main thread: at once";
}
