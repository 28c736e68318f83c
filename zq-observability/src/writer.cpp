#include "zq_observability/writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "zq_observability/format.hpp"
#include "zq_platform/private_files.hpp"

namespace zq_observability {
namespace fs = std::filesystem;

namespace {

std::error_code last_error() {
    return {errno, std::generic_category()};
}

std::error_code write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

// A new log file is the user's alone; one that exists keeps its mode.
int open_append(const fs::path& path) {
    return zq_platform::open_private_file(path, O_WRONLY | O_APPEND | O_CLOEXEC);
}

bool is_date(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    constexpr std::array<size_t, 8> kDigitAt{0, 1, 2, 3, 5, 6, 8, 9};  // YYYY-MM-DD
    return std::ranges::all_of(kDigitAt, [&](size_t i) { return s[i] >= '0' && s[i] <= '9'; });
}

}  // namespace

RollingFileWriter::RollingFileWriter(fs::path folder, std::string prefix, size_t max_files,
                                     Clock clock)
    : folder_(std::move(folder)),
      prefix_(std::move(prefix)),
      max_files_(max_files),
      clock_(std::move(clock)) {}

RollingFileWriter::~RollingFileWriter() {
    if (fd_ >= 0) ::close(fd_);
}

zq::Result<std::unique_ptr<RollingFileWriter>, std::string> RollingFileWriter::create(
    fs::path folder, std::string prefix, size_t max_files, Clock clock) {
    std::unique_ptr<RollingFileWriter> writer(
        new RollingFileWriter(std::move(folder), std::move(prefix), max_files, std::move(clock)));
    if (auto ec = writer->open_for(utc_date(writer->clock_()))) {
        return zq::fail("failed to build rolling log appender: " + ec.message());
    }
    return writer;
}

fs::path RollingFileWriter::current_path() const {
    return folder_ / (prefix_ + "." + date_);
}

std::error_code RollingFileWriter::open_for(const std::string& date) {
    int fd = open_append(folder_ / (prefix_ + "." + date));
    if (fd < 0) return last_error();
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    date_ = date;
    prune();
    return {};
}

void RollingFileWriter::prune() const {
    if (max_files_ == 0) return;
    std::vector<std::string> names;
    std::error_code ec;
    const std::string lead = prefix_ + ".";
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        auto name = it->path().filename().string();
        if (name.size() == lead.size() + 10 && name.starts_with(lead) &&
            is_date(std::string_view(name).substr(lead.size()))) {
            names.push_back(std::move(name));
        }
    }
    if (names.size() <= max_files_) return;
    // The dates sort as text; the oldest come first.
    std::sort(names.begin(), names.end());
    for (size_t i = 0; i + max_files_ < names.size(); ++i) {
        if (names[i] == lead + date_) continue;  // never the file being written
        fs::remove(folder_ / names[i], ec);
    }
}

std::error_code RollingFileWriter::write(std::string_view chunk) {
    auto date = utc_date(clock_());
    if (date != date_ || fd_ < 0) {
        if (auto ec = open_for(date); ec && fd_ < 0) return ec;
    }
    return write_all(fd_, chunk);
}

zq::Result<std::unique_ptr<AppendFileWriter>, std::error_code> AppendFileWriter::open(
    const fs::path& path) {
    int fd = open_append(path);
    if (fd < 0) return zq::fail(last_error());
    return std::unique_ptr<AppendFileWriter>(new AppendFileWriter(fd));
}

AppendFileWriter::~AppendFileWriter() {
    ::close(fd_);
}

std::error_code AppendFileWriter::write(std::string_view chunk) {
    return write_all(fd_, chunk);
}

NonBlockingWriter::NonBlockingWriter(std::unique_ptr<LineSink> sink, size_t capacity)
    : sink_(std::move(sink)), capacity_(capacity) {
    // Reserved up front so that no emitting thread ever reallocates the queue while holding the
    // lock; pages are only touched as lines arrive.
    queue_.reserve(capacity_);
    worker_ = std::thread([this] { run(); });
}

NonBlockingWriter::~NonBlockingWriter() {
    shutdown();
}

bool NonBlockingWriter::try_write(std::string line) {
    bool wake;
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || queue_.size() >= capacity_) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        queue_.push_back(std::move(line));
        wake = queue_.size() == 1 || queue_.size() == kBatchLines;
    }
    if (wake) wake_.notify_one();
    return true;
}

void NonBlockingWriter::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
    sink_.reset();  // closes the file
}

void NonBlockingWriter::run() {
    std::vector<std::string> batch;
    batch.reserve(capacity_);  // swapped with the queue, so it needs the same room
    std::string chunk;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Let a busy stream gather into one write instead of waking for every line; an idle
            // writer still sleeps until the next line.
            wake_.wait_for(lock, kGatherTime,
                           [this] { return stopping_ || queue_.size() >= kBatchLines; });
            if (queue_.empty() && stopping_) return;
            batch.swap(queue_);
        }
        chunk.clear();
        for (auto& line : batch) chunk += line;
        batch.clear();
        if (auto ec = sink_->write(chunk)) {
            // The log itself is failing; stderr is the last place to say so, and if that fails
            // too there is nothing more to do.
            (void)std::fprintf(stderr, "zq_observability: failed to write log lines: %s\n",
                               ec.message().c_str());
        }
        // Keep the chunk from holding on to a burst's worth of memory.
        if (chunk.capacity() > (1u << 20)) std::string().swap(chunk);
    }
}

}  // namespace zq_observability
