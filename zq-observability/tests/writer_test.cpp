#include "zq_observability/writer.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <future>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "test_support.hpp"

namespace zq_observability {
namespace {
namespace fs = std::filesystem;
using testing::ManualClock;
using testing::read_text;
using testing::TempFolder;
using testing::utc;

std::vector<std::string> file_names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Reads the thread and line numbers out of "thread T line I"; nothing when the text has another
// shape.
std::optional<std::pair<int, int>> thread_and_line(std::string_view text) {
    constexpr std::string_view kThread = "thread ";
    constexpr std::string_view kLine = " line ";
    if (!text.starts_with(kThread)) return std::nullopt;
    const char* end = text.data() + text.size();
    int thread = 0;
    const auto first = std::from_chars(text.data() + kThread.size(), end, thread);
    if (first.ec != std::errc{} || !std::string_view(first.ptr, end).starts_with(kLine))
        return std::nullopt;
    int line = 0;
    const auto second = std::from_chars(first.ptr + kLine.size(), end, line);
    if (second.ec != std::errc{}) return std::nullopt;
    return std::pair{thread, line};
}

TEST(RollingFile, NamesFilesByUtcDateAndSwitchesAtMidnight) {
    TempFolder tmp;
    ManualClock clock(utc(2026, 1, 31, 23, 59, 59, 999));
    auto writer = RollingFileWriter::create(tmp.path(), "morvessa-gui.json", 7, clock.as_clock());
    ASSERT_TRUE(writer) << writer.error();
    EXPECT_EQ((*writer)->current_path(), tmp / "morvessa-gui.json.2026-01-31");
    ASSERT_FALSE((*writer)->write("one\n"));
    clock.set(utc(2026, 2, 1));
    ASSERT_FALSE((*writer)->write("two\n"));
    ASSERT_FALSE((*writer)->write("three\n"));
    EXPECT_EQ(read_text(tmp / "morvessa-gui.json.2026-01-31"), "one\n");
    EXPECT_EQ(read_text(tmp / "morvessa-gui.json.2026-02-01"), "two\nthree\n");
}

TEST(RollingFile, AppendsToTodaysExistingFile) {
    TempFolder tmp;
    testing::ManualClock clock(utc(2026, 3, 1, 12));
    std::ofstream(tmp / "p.json.2026-03-01") << "earlier\n";
    auto writer = RollingFileWriter::create(tmp.path(), "p.json", 7, clock.as_clock());
    ASSERT_TRUE(writer);
    ASSERT_FALSE((*writer)->write("later\n"));
    EXPECT_EQ(read_text(tmp / "p.json.2026-03-01"), "earlier\nlater\n");
}

TEST(RollingFile, KeepsSevenFilesOfItsPrefix) {
    TempFolder tmp;
    // Files that are not ours stay whatever happens.
    std::ofstream(tmp / "morvessa-daemon.json.2020-01-01") << "x";
    std::ofstream(tmp / "morvessa-gui.json.notes") << "x";
    ManualClock clock(utc(2026, 1, 1, 8));
    auto writer = RollingFileWriter::create(tmp.path(), "morvessa-gui.json", 7, clock.as_clock());
    ASSERT_TRUE(writer);
    for (unsigned day = 1; day <= 10; ++day) {
        clock.set(utc(2026, 1, day, 8));
        ASSERT_FALSE((*writer)->write("line\n"));
    }
    EXPECT_EQ(
        file_names(tmp.path()),
        (std::vector<std::string>{"morvessa-daemon.json.2020-01-01", "morvessa-gui.json.2026-01-04",
                                  "morvessa-gui.json.2026-01-05", "morvessa-gui.json.2026-01-06",
                                  "morvessa-gui.json.2026-01-07", "morvessa-gui.json.2026-01-08",
                                  "morvessa-gui.json.2026-01-09", "morvessa-gui.json.2026-01-10",
                                  "morvessa-gui.json.notes"}));
}

TEST(RollingFile, FailsToBuildInAMissingFolder) {
    TempFolder tmp;
    auto writer = RollingFileWriter::create(tmp / "missing", "p.json", 7,
                                            [] { return std::chrono::system_clock::now(); });
    ASSERT_FALSE(writer);
    EXPECT_TRUE(writer.error().starts_with("failed to build rolling log appender: "));
}

// A sink whose first write waits until the test lets it go, so the queue can be filled.
class GatedSink final : public LineSink {
  public:
    GatedSink(std::shared_ptr<testing::MemorySink::Shared> shared, std::promise<void>& entered,
              std::shared_future<void> gate)
        : memory_(std::move(shared)), entered_(entered), gate_(std::move(gate)) {}
    std::error_code write(std::string_view chunk) override {
        if (first_) {
            first_ = false;
            entered_.set_value();
            gate_.wait();
        }
        return memory_.write(chunk);
    }

  private:
    testing::MemorySink memory_;
    std::promise<void>& entered_;
    std::shared_future<void> gate_;
    bool first_ = true;
};

TEST(NonBlockingWriter, DropsNewLinesWhenFullAndDrainsOnShutdown) {
    auto shared = std::make_shared<testing::MemorySink::Shared>();
    std::promise<void> entered;
    std::promise<void> release;
    NonBlockingWriter writer(
        std::make_unique<GatedSink>(shared, entered, release.get_future().share()), 3);

    ASSERT_TRUE(writer.try_write("0\n"));
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The worker holds line 0; the queue takes three more and refuses the rest.
    EXPECT_TRUE(writer.try_write("1\n"));
    EXPECT_TRUE(writer.try_write("2\n"));
    EXPECT_TRUE(writer.try_write("3\n"));
    EXPECT_FALSE(writer.try_write("4\n"));
    EXPECT_FALSE(writer.try_write("5\n"));
    EXPECT_EQ(writer.dropped(), 2u);

    release.set_value();
    writer.shutdown();
    EXPECT_EQ(shared->text, "0\n1\n2\n3\n");
    EXPECT_FALSE(writer.try_write("late\n"));
}

TEST(NonBlockingWriter, WritesFromManyThreadsWithoutLosingOrMixingLines) {
    auto shared = std::make_shared<testing::MemorySink::Shared>();
    {
        NonBlockingWriter writer(std::make_unique<testing::MemorySink>(shared), 100'000);
        std::vector<std::thread> threads;
        threads.reserve(4);
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&writer, t] {
                for (int i = 0; i < 1000; ++i) {
                    writer.try_write("thread " + std::to_string(t) + " line " + std::to_string(i) +
                                     "\n");
                }
            });
        }
        for (auto& thread : threads) thread.join();
    }
    auto lines = testing::split_lines(shared->text);
    ASSERT_EQ(lines.size(), 4000u);
    std::map<int, int> next;
    for (const auto& line : lines) {
        auto parsed = thread_and_line(line);
        ASSERT_TRUE(parsed.has_value()) << line;
        const auto [t, i] = *parsed;
        EXPECT_EQ(i, next[t]++) << "lines of one thread keep their order";
    }
}

}  // namespace
}  // namespace zq_observability
