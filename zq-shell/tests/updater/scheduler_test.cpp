#include "updater/scheduler.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/steady_timer.hpp>
#include <deque>
#include <zq_testing/log_capture.hpp>

#include "virtual_clock.hpp"

namespace asio = boost::asio;
namespace zu = zq_shell::updater;
using zu::InstallKind;
using zu::IterationOutcome;

namespace {

constexpr std::uint64_t kStart = 1'700'000'000;

class ScriptedSetup : public zu::SetupStateProvider {
  public:
    // Answers in order; the last one repeats.
    std::deque<zq::Result<bool, std::string>> answers{true};
    int calls = 0;
    asio::awaitable<zq::Result<bool, std::string>> has_completed() override {
        ++calls;
        auto answer = answers.front();
        if (answers.size() > 1) answers.pop_front();
        co_return answer;
    }
};

// The scheduler on an io_context that the test polls, with virtual time and a scripted
// iteration that stamps the last check like a real one.
struct Harness {
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> guard{io.get_executor()};
    VirtualClock time{kStart};
    std::shared_ptr<ScriptedSetup> setup = std::make_shared<ScriptedSetup>();
    std::shared_ptr<zu::WakeChannel> wake = zu::make_wake_channel(io.get_executor());
    zq_desktop::task_registry::CancellationToken token;
    std::uint64_t last_check = kStart;
    std::deque<IterationOutcome> outcomes;
    std::vector<InstallKind> iterations;
    // While set, an iteration waits until the test releases it.
    std::shared_ptr<asio::steady_timer> hold;
    bool ended = false;
    zq::Result<InstallKind, std::string> detected = InstallKind::AppImage;

    void start() {
        zu::SchedulerInputs inputs;
        inputs.detect_install_kind =
            [this]() -> asio::awaitable<zq::Result<InstallKind, std::string>> {
            co_return detected;
        };
        inputs.setup = setup;
        inputs.run_iteration = [this](InstallKind kind) -> asio::awaitable<IterationOutcome> {
            iterations.push_back(kind);
            if (hold) co_await hold->async_wait(asio::as_tuple(asio::use_awaitable));
            last_check = time.now();
            auto outcome = IterationOutcome::Success;
            if (!outcomes.empty()) {
                outcome = outcomes.front();
                outcomes.pop_front();
            }
            co_return outcome;
        };
        inputs.wake = wake;
        inputs.last_check_at = [this] { return last_check; };
        inputs.token = token;
        inputs.clock = time.clock();
        inputs.random = [](std::uint64_t max) { return max / 2; };  // 900: waits of 21600 s
        asio::co_spawn(io, zu::run_update_scheduler(std::move(inputs)),
                       [this](std::exception_ptr) { ended = true; });
        poll();
    }
    void poll() {
        io.restart();
        io.poll();
    }
    void advance(std::uint64_t secs) {
        time.advance(secs);
        poll();
    }
    void resume() { zu::power_resume_callback(wake.get(), zu::kPowerResumeSuspend); }
};

}  // namespace

TEST(NextCheckDelay, HalfAnHourAfterAFailureElseAboutSixHours) {
    EXPECT_EQ(zu::next_check_delay(true, [](std::uint64_t) -> std::uint64_t { return 1800; }),
              1800u);
    EXPECT_EQ(zu::next_check_delay(false, [](std::uint64_t) -> std::uint64_t { return 0; }),
              20700u);
    std::uint64_t asked = 0;
    EXPECT_EQ(zu::next_check_delay(false,
                                   [&](std::uint64_t max) {
                                       asked = max;
                                       return max;
                                   }),
              22500u);
    EXPECT_EQ(asked, 1800u);
    for (int i = 0; i < 200; ++i) {
        auto d = zu::next_check_delay(false);
        EXPECT_GE(d, 20700u);
        EXPECT_LE(d, 22500u);
    }
}

TEST(PowerResumeCallback, OnlyResumesWakeAndAPendingWakeAbsorbsTheRest) {
    asio::io_context io;
    auto wake = zu::make_wake_channel(io.get_executor());
    for (std::uint32_t type : {0u, 4u, 10u, 17u, 19u})
        EXPECT_EQ(zu::power_resume_callback(wake.get(), type), 0u);
    EXPECT_TRUE(wake->ready() == false);
    EXPECT_EQ(zu::power_resume_callback(wake.get(), 18), 0u);
    EXPECT_TRUE(wake->ready());
    // The one slot is taken: further resumes collapse into it.
    EXPECT_EQ(zu::power_resume_callback(wake.get(), 7), 0u);
    EXPECT_FALSE(wake->try_send());
    EXPECT_EQ(zu::power_resume_callback(nullptr, 7), 0u);
}

TEST(UpdateScheduler, PollsSetupEveryThirtySecondsUntilCancelled) {
    zq_testing::LogCapture logs("update_scheduler=trace");
    Harness h;
    h.setup->answers = {zq::fail(std::string("daemon not connected")), false};
    h.start();
    EXPECT_EQ(h.setup->calls, 1);
    EXPECT_TRUE(logs.logged({"failed to read setup status; retrying", "daemon not connected"}));
    EXPECT_TRUE(logs.logged({"install kind detected", "AppImage"}));
    h.advance(29);
    EXPECT_EQ(h.setup->calls, 1);
    h.advance(1);
    EXPECT_EQ(h.setup->calls, 2);
    EXPECT_TRUE(logs.logged({"setup not yet completed"}));
    h.advance(30);
    EXPECT_EQ(h.setup->calls, 3);
    EXPECT_TRUE(h.iterations.empty());

    // A resume while setup is awaited stays queued and wakes nothing yet.
    h.resume();
    h.poll();
    EXPECT_TRUE(h.iterations.empty());

    h.token.cancel();
    h.poll();
    EXPECT_TRUE(h.ended);
    EXPECT_TRUE(logs.logged({"cancelled before setup completed"}));
    EXPECT_FALSE(logs.logged({"exited main loop"}));
    EXPECT_EQ(h.setup->calls, 3);
}

TEST(UpdateScheduler, AFailedDetectionMeansUnknown) {
    zq_testing::LogCapture logs("update_scheduler=trace");
    Harness h;
    h.detected = zq::fail(std::string("worker gone"));
    h.start();
    EXPECT_TRUE(logs.logged({"detect_install_kind task panicked; defaulting to Unknown"}));
    ASSERT_EQ(h.iterations.size(), 1u);
    EXPECT_EQ(h.iterations[0], InstallKind::Unknown);
}

TEST(UpdateScheduler, ChecksAtOnceThenOnItsCadence) {
    zq_testing::LogCapture logs("update_scheduler=trace");
    Harness h;
    h.setup->answers = {false, true};
    h.outcomes = {IterationOutcome::Success, IterationOutcome::Failure, IterationOutcome::Success};
    h.start();
    EXPECT_TRUE(h.iterations.empty());
    h.advance(30);
    // The first check does not wait for the last one to be an hour old.
    ASSERT_EQ(h.iterations.size(), 1u);
    EXPECT_TRUE(logs.logged({"setup completed; entering main loop"}));
    EXPECT_TRUE(logs.logged({"iteration done; scheduling next", "Success", "21600"}));

    h.advance(21599);
    EXPECT_EQ(h.iterations.size(), 1u);
    h.advance(1);
    EXPECT_EQ(h.iterations.size(), 2u);
    // A failure comes back after half an hour.
    EXPECT_TRUE(logs.logged({"iteration done; scheduling next", "Failure", "1800"}));
    h.advance(1799);
    EXPECT_EQ(h.iterations.size(), 2u);
    h.advance(1);
    EXPECT_EQ(h.iterations.size(), 3u);
    EXPECT_EQ(h.time.requested(), (std::vector<std::uint64_t>{30, 21600, 1800, 21600}));

    h.token.cancel();
    h.poll();
    EXPECT_TRUE(h.ended);
    EXPECT_TRUE(logs.logged({"exited main loop"}));
}

TEST(UpdateScheduler, AWakeRunsACheckOnlyAnHourAfterTheLastOne) {
    zq_testing::LogCapture logs("update_scheduler=trace");
    Harness h;
    h.start();
    ASSERT_EQ(h.iterations.size(), 1u);

    // 3599 s after the check: skipped, and the wait starts over from now.
    h.advance(3599);
    h.resume();
    h.poll();
    EXPECT_EQ(h.iterations.size(), 1u);
    EXPECT_TRUE(logs.logged({"native wake source fired but checked recently; skipping", "3599"}));
    h.advance(21599);
    EXPECT_EQ(h.iterations.size(), 1u);  // the old deadline (21600 s after the check) is gone
    h.advance(1);
    EXPECT_EQ(h.iterations.size(), 2u);

    // Exactly 3600 s after the check: a check runs at once, and the cadence restarts from it.
    h.advance(3600);
    h.resume();
    h.poll();
    EXPECT_EQ(h.iterations.size(), 3u);
    EXPECT_TRUE(logs.logged({"native wake source fired; running update check", "3600"}));
    h.advance(21599);
    EXPECT_EQ(h.iterations.size(), 3u);
    h.advance(1);
    EXPECT_EQ(h.iterations.size(), 4u);

    // A last check in the future (the clock went back) counts as recent, shown as 0.
    h.last_check = h.time.now() + 500;
    h.resume();
    h.poll();
    EXPECT_EQ(h.iterations.size(), 4u);
    EXPECT_TRUE(logs.logged({"checked recently; skipping", "seconds_since=0"}))
        << testing::PrintToString(logs.matching({"checked recently"}));
}

TEST(UpdateScheduler, WakesCollapseAndAreExaminedAfterTheRunningCheck) {
    zq_testing::LogCapture logs("update_scheduler=trace");
    Harness h;
    h.start();
    ASSERT_EQ(h.iterations.size(), 1u);

    // Two resumes while waiting: one check runs, the second resume then finds it recent.
    h.advance(7200);
    h.resume();
    h.resume();
    h.poll();
    EXPECT_EQ(h.iterations.size(), 2u);
    EXPECT_EQ(logs.count("native wake source fired; running update check"), 1u);
    EXPECT_EQ(logs.count("checked recently; skipping"), 1u);

    // Resumes during a check: one stays queued, the others collapse into it.
    h.hold = std::make_shared<asio::steady_timer>(h.io, asio::steady_timer::time_point::max());
    h.advance(21600);
    ASSERT_EQ(h.iterations.size(), 3u);
    h.resume();
    h.resume();
    h.resume();
    h.poll();
    EXPECT_EQ(logs.count("checked recently; skipping"), 1u);
    h.hold->cancel();
    h.hold.reset();
    h.poll();
    EXPECT_EQ(h.iterations.size(), 3u);
    EXPECT_EQ(logs.count("checked recently; skipping"), 2u) << testing::PrintToString(logs.lines());
    EXPECT_FALSE(h.wake->ready());
}

TEST(UpdateScheduler, AResumeDuringSetupIsSkippedAfterTheFirstCheck) {
    zq_testing::LogCapture logs("update_scheduler=trace");
    Harness h;
    h.setup->answers = {false, true};
    h.last_check = kStart - 7200;
    h.start();
    h.resume();
    h.advance(30);
    ASSERT_EQ(h.iterations.size(), 1u);
    EXPECT_EQ(logs.count("checked recently; skipping"), 1u);
}
