#pragma once
// The log file side: where lines end up (a daily rolling file or one fixed file) and the
// non-blocking writer that moves lines from the emitting threads to one worker thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "zq/result.hpp"

namespace zq_observability {

using Clock = std::function<std::chrono::system_clock::time_point()>;

// Receives chunks of whole lines on the writer's worker thread.
class LineSink {
  public:
    virtual ~LineSink() = default;
    virtual std::error_code write(std::string_view chunk) = 0;
};

// Writes to "<prefix>.<UTC date>" in one folder, starting a new file when the UTC date changes;
// when a file is started, files of the same prefix beyond `max_files` are deleted, oldest first.
class RollingFileWriter final : public LineSink {
  public:
    static zq::Result<std::unique_ptr<RollingFileWriter>, std::string> create(
        std::filesystem::path folder, std::string prefix, std::size_t max_files, Clock clock);
    ~RollingFileWriter() override;

    std::error_code write(std::string_view chunk) override;
    std::filesystem::path current_path() const;

  private:
    RollingFileWriter(std::filesystem::path folder, std::string prefix, std::size_t max_files,
                      Clock clock);
    std::error_code open_for(const std::string& date);
    void prune() const;

    std::filesystem::path folder_;
    std::string prefix_;
    std::size_t max_files_;
    Clock clock_;
    std::string date_;
    int fd_ = -1;
};

// Appends to one fixed file (ZQ_LOG_FILE).
class AppendFileWriter final : public LineSink {
  public:
    static zq::Result<std::unique_ptr<AppendFileWriter>, std::error_code> open(
        const std::filesystem::path& path);
    ~AppendFileWriter() override;
    std::error_code write(std::string_view chunk) override;

  private:
    explicit AppendFileWriter(int fd) : fd_(fd) {}
    int fd_;
};

// A bounded queue of lines drained by one worker thread. Emitting threads never wait for the
// file: a line that finds the queue full is dropped and counted.
class NonBlockingWriter {
  public:
    static constexpr std::size_t kDefaultCapacity = 128'000;

    explicit NonBlockingWriter(std::unique_ptr<LineSink> sink,
                               std::size_t capacity = kDefaultCapacity);
    NonBlockingWriter(const NonBlockingWriter&) = delete;
    NonBlockingWriter& operator=(const NonBlockingWriter&) = delete;
    ~NonBlockingWriter();

    // False when the line was dropped (queue full or writer stopped).
    bool try_write(std::string line);
    std::uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

    // Writes everything queued so far, then stops the worker. Idempotent.
    void shutdown();

  private:
    static constexpr std::size_t kBatchLines = 512;
    static constexpr std::chrono::milliseconds kGatherTime{5};
    void run();

    std::unique_ptr<LineSink> sink_;
    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::string> queue_;
    bool stopping_ = false;
    std::atomic<std::uint64_t> dropped_{0};
    std::thread worker_;
};

}  // namespace zq_observability
