// The blocking hand-off to the main thread: a caller that stopped waiting never has its work run
// later, and work that runs in time answers as usual.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <zq_webview/headless.hpp>

#include "quick_panel/quick_panel.hpp"

namespace zq_shell::quick_panel {
namespace {

using namespace std::chrono_literals;
namespace qp = zq_desktop::quick_panel;

struct HandOffTest : ::testing::Test {
    std::shared_ptr<zq_webview::HeadlessBackend> backend = zq_webview::make_headless_backend();
    zq_webview::App app{backend};

    // Runs `work` through the runner from another thread, as a command's blocking worker does.
    std::future<zq::Result<zq::Status<std::string>, qp::MainThreadError>> hand_off(
        std::chrono::milliseconds limit, qp::MainThreadWork work) {
        backend->drain();  // the test thread is the main thread from here on
        return std::async(std::launch::async, [this, limit, work = std::move(work)] {
            return blocking_main_thread_runner(app, limit)(work);
        });
    }
};

TEST_F(HandOffTest, WorkWhoseWaiterGaveUpNeverRuns) {
    std::atomic<bool> ran{false};
    auto result = hand_off(20ms, [&ran]() -> zq::Status<std::string> {
        ran = true;
        return zq::ok();
    });
    // The main thread is busy elsewhere until the waiter has given up.
    auto answer = result.get();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind, qp::MainThreadFailure::Dropped);

    backend->drain();  // the loop reaches the queued work at last
    EXPECT_FALSE(ran) << "the work ran after its caller was told it failed";
}

TEST_F(HandOffTest, WorkRunInTimeAnswersItsResult) {
    auto result = hand_off(10s, []() -> zq::Status<std::string> {
        return zq::fail(std::string("nothing to paste into"));
    });
    ASSERT_TRUE(backend->wait_and_drain(10s));
    auto answer = result.get();
    ASSERT_TRUE(answer);
    ASSERT_FALSE(*answer);
    EXPECT_EQ(answer->error(), "nothing to paste into");
}

}  // namespace
}  // namespace zq_shell::quick_panel
