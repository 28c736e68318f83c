#pragma once
// The libzip sources of the diagnostic archive. libzip reads an entry's source only when the
// archive is closed, so what an entry holds is decided then: a log delivers at most the size it
// had when it was opened, and the manifest is written last, once every log has been read.

#include <zip.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zq_observability::diagnostics::detail {

// The archive's own file, written in place: libzip makes no temporary file of its own.
class OutputFile {
  public:
    OutputFile(int fd, std::optional<std::uint64_t> fail_after) : fd_(fd), fail_after_(fail_after) {
        zip_error_init(&error_);
    }
    ~OutputFile() { zip_error_fini(&error_); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Borrowed by the archive until it is closed or discarded.
    zip_source_t* make_source(zip_error_t* error);

  private:
    static zip_int64_t callback(void* raw, void* data, zip_uint64_t length, zip_source_cmd_t cmd);
    zip_int64_t write(const void* data, zip_uint64_t length);

    int fd_;
    std::optional<std::uint64_t> fail_after_;
    std::uint64_t read_offset_ = 0;
    std::uint64_t write_offset_ = 0;
    std::uint64_t write_end_ = 0;
    std::uint64_t written_ = 0;
    zip_error_t error_;
};

// One log file, already open: reads at most `limit` bytes, 8 KiB at a time, and tells when the
// file ended before that.
class LogSource {
  public:
    LogSource(int fd, std::uint64_t limit, std::function<void()> on_short)
        : fd_(fd), limit_(limit), on_short_(std::move(on_short)) {
        zip_error_init(&error_);
    }
    ~LogSource();
    LogSource(const LogSource&) = delete;
    LogSource& operator=(const LogSource&) = delete;

    zip_source_t* make_source(zip_error_t* error);

  private:
    static zip_int64_t callback(void* raw, void* data, zip_uint64_t length, zip_source_cmd_t cmd);

    int fd_;
    std::uint64_t limit_;
    std::uint64_t copied_ = 0;
    bool ended_ = false;
    bool reported_ = false;
    std::function<void()> on_short_;
    zip_error_t error_;
};

// Text made when libzip opens the entry, not before.
class LateTextSource {
  public:
    explicit LateTextSource(std::function<std::string()> make) : make_(std::move(make)) {
        zip_error_init(&error_);
    }
    ~LateTextSource() { zip_error_fini(&error_); }
    LateTextSource(const LateTextSource&) = delete;
    LateTextSource& operator=(const LateTextSource&) = delete;

    zip_source_t* make_source(zip_error_t* error);

  private:
    static zip_int64_t callback(void* raw, void* data, zip_uint64_t length, zip_source_cmd_t cmd);

    std::function<std::string()> make_;
    std::string text_;
    std::size_t offset_ = 0;
    zip_error_t error_;
};

}  // namespace zq_observability::diagnostics::detail
