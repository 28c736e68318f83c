#include "zq_desktop/task_registry/task_registry.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <mutex>
#include <thread>

#include "daemon_probe/lifecycle_harness.hpp"
#include "zq_daemon_process/diag.hpp"

namespace asio = boost::asio;
namespace diag = zq_daemon_process::diag;
using zq_desktop::task_registry::CancellationToken;
using zq_desktop::task_registry::TaskRegistry;

namespace {

using lifecycle_test::LogRecorder;

TEST(CancellationTokenTest, ChildrenFollowTheirParent) {
    CancellationToken root;
    auto child = root.child();
    auto grandchild = child.child();
    EXPECT_FALSE(grandchild.is_cancelled());
    root.cancel();
    root.cancel();
    EXPECT_TRUE(child.is_cancelled());
    EXPECT_TRUE(grandchild.is_cancelled());
    EXPECT_TRUE(root.child().is_cancelled());
    // Cancelling a child leaves the parent alone.
    CancellationToken other;
    other.child().cancel();
    EXPECT_FALSE(other.is_cancelled());
}

TEST(TaskRegistryTest, CancelAllStopsTrackedTasksWhetherTheyWatchOrNot) {
    LogRecorder logs;
    asio::io_context io;
    TaskRegistry registry;
    bool watcher_saw_cancel = false;
    registry.spawn(io.get_executor(), "watcher",
                   [&](CancellationToken token) -> asio::awaitable<void> {
                       co_await token.cancelled();
                       watcher_saw_cancel = token.is_cancelled();
                   });
    // This one never looks at its token: its pending timer is cancelled for it.
    registry.spawn(io.get_executor(), "sleeper", [](CancellationToken) -> asio::awaitable<void> {
        asio::steady_timer t(co_await asio::this_coro::executor, std::chrono::hours(1));
        co_await t.async_wait(asio::use_awaitable);
    });
    io.poll();
    EXPECT_EQ(registry.running().size(), 2u);

    // Cancelled from another thread, as the exit handler does.
    std::thread([&] { registry.cancel_all(); }).join();
    io.run_for(std::chrono::seconds(5));
    EXPECT_TRUE(watcher_saw_cancel);
    EXPECT_TRUE(registry.running().empty());
    std::vector<std::string> completed;
    for (const auto& e : logs.events()) {
        if (e.message == "Task completed") {
            EXPECT_EQ(e.level, diag::Level::Debug);
            EXPECT_EQ(e.target, "zq_desktop::task_registry");
            completed.emplace_back(e.fields.at("task").as_string());
        }
    }
    std::sort(completed.begin(), completed.end());
    EXPECT_EQ(completed, (std::vector<std::string>{"sleeper", "watcher"}));
}

TEST(TaskRegistryTest, ATaskThatEndsByItselfIsLoggedOnce) {
    LogRecorder logs;
    asio::io_context io;
    TaskRegistry registry;
    registry.spawn(io.get_executor(), "short",
                   [](CancellationToken) -> asio::awaitable<void> { co_return; });
    io.run_for(std::chrono::seconds(5));
    EXPECT_TRUE(registry.running().empty());
    int count = 0;
    for (const auto& e : logs.events()) count += e.message == "Task completed";
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(registry.token().is_cancelled());
}

}  // namespace
