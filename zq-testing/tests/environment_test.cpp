#include "zq_testing/environment.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "zq_testing/eventually.hpp"

namespace zq_testing {
namespace {

std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST(ScopedEnv, SetsOrRemovesForItsScopeThenRestoresTheOldState) {
    ::unsetenv("ZQ_TESTING_A");
    ::setenv("ZQ_TESTING_B", "before", 1);
    {
        ScopedEnv a("ZQ_TESTING_A", "one");
        ScopedEnv b("ZQ_TESTING_B", nullptr);
        EXPECT_EQ(env("ZQ_TESTING_A"), "one");
        EXPECT_EQ(env("ZQ_TESTING_B"), std::nullopt);
        {
            ScopedEnv nested("ZQ_TESTING_A", "two");
            EXPECT_EQ(env("ZQ_TESTING_A"), "two");
        }
        EXPECT_EQ(env("ZQ_TESTING_A"), "one");
    }
    EXPECT_EQ(env("ZQ_TESTING_A"), std::nullopt);
    EXPECT_EQ(env("ZQ_TESTING_B"), "before");
    ::unsetenv("ZQ_TESTING_B");
}

TEST(ScopedEnvironment, SetsEveryVariableAndPutsEachBack) {
    ::setenv("ZQ_TESTING_HOME", "/home/old", 1);
    ::unsetenv("ZQ_TESTING_XDG");
    {
        ScopedEnvironment scoped({{"ZQ_TESTING_HOME", "/tmp/h"}, {"ZQ_TESTING_XDG", ""}});
        EXPECT_EQ(env("ZQ_TESTING_HOME"), "/tmp/h");
        EXPECT_EQ(env("ZQ_TESTING_XDG"), "") << "an empty value is set, not removed";
    }
    EXPECT_EQ(env("ZQ_TESTING_HOME"), "/home/old");
    EXPECT_EQ(env("ZQ_TESTING_XDG"), std::nullopt);
    ::unsetenv("ZQ_TESTING_HOME");
}

TEST(Eventually, AnswersAsSoonAsTheConditionHoldsAndFalseAtTheDeadline) {
    std::atomic<bool> ready = false;
    std::thread later([&] { ready = true; });
    EXPECT_TRUE(eventually([&] { return ready.load(); }));
    later.join();
    EXPECT_FALSE(eventually([] { return false; }, std::chrono::milliseconds(20),
                            std::chrono::milliseconds(5)));
}

}  // namespace
}  // namespace zq_testing
