#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <future>

#include "test_support.hpp"
#include "zq_observability/log.hpp"
#include "zq_observability/pipeline.hpp"

namespace zq_observability {
namespace {
namespace asio = boost::asio;
namespace log = zq_observability::log;
using testing::parse_object;
using testing::split_lines;

// Installs a pipeline whose file output goes to memory; removes it at the end of the test.
class MemoryPipeline {
  public:
    explicit MemoryPipeline(std::string filter) {
        writer_ =
            std::make_shared<NonBlockingWriter>(std::make_unique<testing::MemorySink>(shared_));
        pipeline_ = std::make_shared<const Pipeline>(
            PipelineConfig{Filter(), *Filter::parse(filter), nullptr, writer_});
        EXPECT_TRUE(install_default(pipeline_));
    }
    ~MemoryPipeline() { uninstall_default(pipeline_.get()); }
    std::vector<std::string> lines() {
        uninstall_default(pipeline_.get());
        writer_->shutdown();
        return split_lines(shared_->text);
    }

  private:
    std::shared_ptr<testing::MemorySink::Shared> shared_ =
        std::make_shared<testing::MemorySink::Shared>();
    std::shared_ptr<NonBlockingWriter> writer_;
    std::shared_ptr<const Pipeline> pipeline_;
};

asio::awaitable<void> work(Span span, asio::thread_pool& other) {
    log::info(span, "zq_shell::commands", "before");
    // Continue on a different pool; the span travels with the coroutine, not with the thread.
    co_await asio::post(other.get_executor(), asio::use_awaitable);
    auto step = span.child("step", {{"attempt", 2}});
    log::info(step, "zq_shell::commands", "after", {{"thread_hop", true}});
}

TEST(Span, FollowsACoroutineAcrossThreads) {
    MemoryPipeline pipeline("info");
    asio::thread_pool first(1);
    asio::thread_pool second(1);
    auto span = log::span("command.quick_panel.paste", {{"trace_id", "t-1"}});
    auto done = asio::co_spawn(first, work(span, second), asio::use_future);
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    done.get();

    auto lines = pipeline.lines();
    ASSERT_EQ(lines.size(), 2u);
    auto before = parse_object(lines[0]);
    EXPECT_EQ(before.at("span"), "command.quick_panel.paste");
    EXPECT_EQ(before.at("trace_id"), "t-1");
    auto after = parse_object(lines[1]);
    EXPECT_EQ(after.at("span"), "step");
    EXPECT_EQ(after.at("trace_id"), "t-1");
    EXPECT_EQ(after.at("attempt"), 2);
    EXPECT_EQ(after.at("thread_hop"), true);
}

TEST(Span, RecordingFromManyThreadsIsSafe) {
    MemoryPipeline pipeline("info");
    auto span = log::span("shared");
    std::vector<std::thread> threads;
    threads.reserve(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([span, t] {
            for (int i = 0; i < 200; ++i) {
                span.record("field" + std::to_string(t), i);
                log::info(span, "zq_desktop", "tick");
            }
        });
    }
    for (auto& thread : threads) thread.join();
    auto lines = pipeline.lines();
    ASSERT_EQ(lines.size(), 800u);
    for (const auto& line : lines) EXPECT_NO_THROW(parse_object(line));
}

TEST(Span, NoPipelineMeansNothingHappens) {
    EXPECT_FALSE(enabled(Level::error, "zq_shell"));
    auto span = log::span("idle", {{"k", 1}});
    log::error(span, "zq_shell", "dropped quietly");
    EXPECT_EQ(span.name(), "idle");
    EXPECT_FALSE(span.parent());
    EXPECT_EQ(span.child("c").parent().name(), "idle");
}

TEST(Span, EnabledReflectsBothOutputs) {
    MemoryPipeline pipeline("warn,zq_shell=debug");
    EXPECT_TRUE(enabled(Level::debug, "zq_shell::run"));
    EXPECT_FALSE(enabled(Level::info, "zq_desktop"));
}

}  // namespace
}  // namespace zq_observability
