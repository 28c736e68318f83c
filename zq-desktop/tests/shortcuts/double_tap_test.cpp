#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>

#include "zq_desktop/shortcuts/modifier_double_tap_monitor.hpp"

namespace zq_desktop::modifier_double_tap_monitor {
namespace {

using namespace std::chrono_literals;
using Time = std::chrono::steady_clock::time_point;

// One sample: modifier down, other key down, milliseconds since the start.
struct Sample {
    bool down;
    bool other;
    int at_ms;
};

// The modifier up or down at `at_ms`, alone or with another key held.
Sample up(int at_ms) {
    return {false, false, at_ms};
}
Sample down(int at_ms) {
    return {true, false, at_ms};
}
Sample up_with_other(int at_ms) {
    return {false, true, at_ms};
}
Sample down_with_other(int at_ms) {
    return {true, true, at_ms};
}

int count_fires(const std::vector<Sample>& samples) {
    DoubleTapDetector detector;
    detector.reset(DoubleTapModifier::Alt);
    int fires = 0;
    for (const auto& s : samples) {
        if (detector.step(s.down, s.other, Time{} + std::chrono::milliseconds(s.at_ms))) ++fires;
    }
    return fires;
}

TEST(DoubleTapDetectorTest, TableOfTapSequences) {
    struct Case {
        const char* name;
        std::vector<Sample> samples;
        int fires;
    };
    const Case cases[] = {
        {"releases 400 ms apart fire", {up(0), down(20), up(40), down(300), up(440)}, 1},
        {"releases 401 ms apart do not", {up(0), down(20), up(40), down(300), up(441)}, 0},
        {"the late release becomes the new first tap",
         {up(0), down(20), up(40), down(300), up(441), down(500), up(520)},
         1},
        {"a key pressed with the modifier makes the press dirty",
         {up(0), down(20), down_with_other(40), down(60), up(80), down(120), up(140)},
         0},
        {"a letter between the taps cancels the pair",
         {up(0), down(20), up(40), up_with_other(60), up(80), down(100), up(120)},
         0},
        {"the other modifier held with it is never a tap (ctrl+alt)",
         {up(0), down_with_other(20), up_with_other(40), up(60), down_with_other(80), up(100)},
         0},
        {"three quick taps fire once",
         {up(0), down(20), up(40), down(60), up(80), down(100), up(120)},
         1},
        {"four quick taps fire twice",
         {up(0), down(20), up(40), down(60), up(80), down(100), up(120), down(140), up(160)},
         2},
        {"held at the start is no tap, and one tap after it does not fire",
         {down(0), down(20), up(40), down(60), up(80)},
         0},
        {"a long press still counts as a tap",
         {up(0), down(20), down(2000), up(2020), down(2100), up(2200)},
         1},
    };
    for (const auto& c : cases) EXPECT_EQ(count_fires(c.samples), c.fires) << c.name;
}

TEST(DoubleTapDetectorTest, ResetBetweenTapsCancelsThePair) {
    DoubleTapDetector detector;
    detector.reset(DoubleTapModifier::Alt);
    detector.step(false, false, Time{} + 0ms);
    detector.step(true, false, Time{} + 20ms);
    detector.step(false, false, Time{} + 40ms);
    detector.reset(DoubleTapModifier::Alt);
    detector.step(false, false, Time{} + 60ms);
    detector.step(true, false, Time{} + 80ms);
    EXPECT_FALSE(detector.step(false, false, Time{} + 100ms));
}

TEST(DoubleTapWireNames, RoundTrip) {
    for (auto m : {DoubleTapModifier::None, DoubleTapModifier::Alt, DoubleTapModifier::Control,
                   DoubleTapModifier::Meta}) {
        EXPECT_EQ(modifier_from_wire_name(modifier_wire_name(m)), m);
    }
    EXPECT_EQ(modifier_wire_name(DoubleTapModifier::None), "disabled");
    EXPECT_FALSE(modifier_from_wire_name("shift"));
}

// A keyboard played from a script: every poll takes the next sample and moves the clock to it.
struct ScriptedKeyboard {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<Sample> samples;
    Time now{};
    int polls = 0;
    int fires = 0;
    std::vector<zq_platform::ModifierKey> watched;

    zq_platform::ModifierSample poll(zq_platform::ModifierKey modifier) {
        std::lock_guard lock(mutex);
        ++polls;
        watched.push_back(modifier);
        cv.notify_all();
        // Before the first command the worker watches nothing; the script is for the modifier.
        if (samples.empty() || modifier == zq_platform::ModifierKey::None) return {};
        auto s = samples.front();
        samples.pop_front();
        now = Time{} + std::chrono::milliseconds(s.at_ms);
        cv.notify_all();
        return {s.down, s.other};
    }
    Time clock() {
        std::lock_guard lock(mutex);
        return now;
    }
    void fire() {
        std::lock_guard lock(mutex);
        ++fires;
        cv.notify_all();
    }
    template <class Pred>
    bool wait(Pred pred) {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, 5s, pred);
    }
};

struct ScriptedProbe : zq_platform::ModifierProbe {
    explicit ScriptedProbe(std::shared_ptr<ScriptedKeyboard> k) : keyboard(std::move(k)) {}
    zq_platform::ModifierSample poll(zq_platform::ModifierKey m) override {
        return keyboard->poll(m);
    }
    std::shared_ptr<ScriptedKeyboard> keyboard;
};

struct MonitorFixture : ::testing::Test {
    std::shared_ptr<ScriptedKeyboard> keyboard = std::make_shared<ScriptedKeyboard>();
    std::unique_ptr<ModifierDoubleTapMonitor> monitor = make_monitor(
        [k = keyboard]() -> zq::Result<std::unique_ptr<zq_platform::ModifierProbe>, std::string> {
            return std::unique_ptr<zq_platform::ModifierProbe>(new ScriptedProbe(k));
        });

    std::unique_ptr<ModifierDoubleTapMonitor> make_monitor(ProbeFactory factory,
                                                           std::chrono::milliseconds init = 2s) {
        MonitorOptions options;
        options.clock = [k = keyboard] { return k->clock(); };
        options.sample_interval = 1ms;
        options.init_timeout = init;
        return std::make_unique<ModifierDoubleTapMonitor>(
            std::move(factory), [k = keyboard] { k->fire(); }, options);
    }
};

TEST_F(MonitorFixture, WorkerSamplesAndTriggersOnDoubleTap) {
    {
        std::lock_guard lock(keyboard->mutex);
        keyboard->samples = {up(0), down(20), up(40), down(60), up(80)};
    }
    ASSERT_TRUE(monitor->update_double_tap_modifier(DoubleTapModifier::Alt));
    EXPECT_EQ(monitor->current_modifier(), DoubleTapModifier::Alt);
    EXPECT_TRUE(keyboard->wait([&] { return keyboard->fires == 1; }));
    EXPECT_TRUE(keyboard->wait([&] { return keyboard->samples.empty(); }));
    monitor->stop_double_tap_monitor();
    EXPECT_FALSE(monitor->is_watching());
    EXPECT_EQ(monitor->current_modifier(), DoubleTapModifier::None);
}

TEST_F(MonitorFixture, UpdateKeepsTheThreadAndSwitchesTheModifier) {
    ASSERT_TRUE(monitor->update_double_tap_modifier(DoubleTapModifier::Alt));
    ASSERT_TRUE(monitor->update_double_tap_modifier(DoubleTapModifier::Control));
    EXPECT_TRUE(monitor->is_watching());
    EXPECT_TRUE(keyboard->wait([&] {
        return !keyboard->watched.empty() &&
               keyboard->watched.back() == zq_platform::ModifierKey::Control;
    }));
    ASSERT_TRUE(monitor->update_double_tap_modifier(DoubleTapModifier::None));
    EXPECT_FALSE(monitor->is_watching());
    ASSERT_TRUE(monitor->update_double_tap_modifier(DoubleTapModifier::None));
}

TEST_F(MonitorFixture, FactoryErrorIsReturnedUnchangedAndNothingRuns) {
    auto failing =
        make_monitor([]() -> zq::Result<std::unique_ptr<zq_platform::ModifierProbe>, std::string> {
            return zq::fail(std::string("no keyboard here"));
        });
    auto status = failing->update_double_tap_modifier(DoubleTapModifier::Meta);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "no keyboard here");
    EXPECT_FALSE(failing->is_watching());
    EXPECT_EQ(failing->current_modifier(), DoubleTapModifier::None);
}

TEST_F(MonitorFixture, WorkerThatNeverStartsTimesOut) {
    auto gate = std::make_shared<std::promise<void>>();
    auto opened = gate->get_future().share();
    auto stuck = make_monitor(
        [opened]() -> zq::Result<std::unique_ptr<zq_platform::ModifierProbe>, std::string> {
            opened.wait();
            return zq::fail(std::string("late"));
        },
        50ms);
    auto status = stuck->update_double_tap_modifier(DoubleTapModifier::Alt);
    gate->set_value();
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(),
              "modifier double-tap worker did not initialize in time: timed out waiting on "
              "channel");
    EXPECT_FALSE(stuck->is_watching());
}

}  // namespace
}  // namespace zq_desktop::modifier_double_tap_monitor
