#include <gtest/gtest.h>

#include <vector>
#include <zq_platform/sleep_monitor.hpp>
#include <zq_platform/sleep_monitor_fake.hpp>

using zq_platform::SleepTransition;

TEST(FakeSleepSource, DeliversToLiveMonitorsOnly) {
    zq_platform::FakeSleepSource source;
    std::vector<SleepTransition> first;
    std::vector<SleepTransition> second;
    auto a = source.watch([&](SleepTransition t) { first.push_back(t); });
    auto b = source.watch([&](SleepTransition t) { second.push_back(t); });
    source.transition(SleepTransition::Suspending);
    b.reset();
    source.transition(SleepTransition::Resumed);
    EXPECT_EQ(first, (std::vector<SleepTransition>{SleepTransition::Suspending,
                                                   SleepTransition::Resumed}));
    EXPECT_EQ(second, (std::vector<SleepTransition>{SleepTransition::Suspending}));
    EXPECT_EQ(source.watchers(), 1u);
}

TEST(LogindSleepMonitor, ABusThatIsNotThereFailsTheRegistration) {
    auto monitor = zq_platform::watch_logind_sleep(
        [](SleepTransition) {}, {std::string("unix:path=/nonexistent/zq-sleep-test-bus")});
    ASSERT_FALSE(monitor);
    EXPECT_FALSE(monitor.error().empty());
}
