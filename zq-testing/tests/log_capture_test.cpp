#include "zq_testing/log_capture.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <zq_observability/log.hpp>

namespace zq_testing {
namespace {

namespace log = zq_observability::log;

TEST(LogCapture, KeepsThePlainLinesItsFilterLetsThrough) {
    LogCapture logs("zq_testing=info");
    ASSERT_TRUE(logs.installed());
    log::info("zq_testing::a", "first line", {{"n", 1}});
    log::debug("zq_testing::a", "too verbose");
    log::warn("other", "not ours");
    log::warn("zq_testing::b", "second line");

    ASSERT_EQ(logs.lines().size(), 2u);
    for (const auto& line : logs.lines()) EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    EXPECT_TRUE(logs.logged({"first line", "zq_testing::a"}));
    EXPECT_FALSE(logs.logged({"first line", "zq_testing::b"}));
    EXPECT_EQ(logs.matching({"line"}).size(), 2u);
    EXPECT_EQ(logs.count("second"), 1u);
    EXPECT_EQ(logs.index_of("second line"), 1);
    EXPECT_EQ(logs.index_of("absent"), -1);
    logs.clear();
    EXPECT_TRUE(logs.lines().empty());
}

TEST(LogCapture, OnlyOneCaptureIsInstalledAtATimeAndItsEndFreesTheSlot) {
    {
        LogCapture first;
        ASSERT_TRUE(first.installed());
        LogCapture second;
        EXPECT_FALSE(second.installed());
    }
    LogCapture again;
    EXPECT_TRUE(again.installed());
}

TEST(JsonLogCapture, ParsesEventsFromAnyThreadAndAwaitsThem) {
    JsonLogCapture logs("zq_testing=debug");
    ASSERT_TRUE(logs.installed()) << logs.install_error();
    std::thread writer([] {
        for (int i = 0; i < 3; ++i)
            log::debug("zq_testing::json", "tick", {{"event", "test.tick"}, {"i", i}});
    });
    ASSERT_TRUE(logs.wait_for_event("test.tick", 3));
    writer.join();
    auto ticks = logs.with_event("test.tick");
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(JsonLogCapture::field(ticks[2], "i"), "2");
    EXPECT_EQ(JsonLogCapture::field(ticks[0], "event"), "test.tick");
    EXPECT_EQ(JsonLogCapture::field(ticks[0], "absent"), "");
    EXPECT_FALSE(logs.wait_for_event("never", 1, std::chrono::milliseconds(10)));
}

}  // namespace
}  // namespace zq_testing
