#include "archive/zip_sources.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zq_observability::diagnostics::detail {
namespace {

constexpr std::uint64_t kChunk = std::uint64_t{8} * 1024;

zip_int64_t fail(zip_error_t* error, int zip_code, int system_code) {
    zip_error_set(error, zip_code, system_code);
    return -1;
}

}  // namespace

// ---- the archive file

zip_source_t* OutputFile::make_source(zip_error_t* error) {
    return zip_source_function_create(&OutputFile::callback, this, error);
}

zip_int64_t OutputFile::write(const void* data, zip_uint64_t length) {
    const auto* bytes = static_cast<const char*>(data);
    zip_uint64_t done = 0;
    while (done < length) {
        std::size_t want = length - done;
        if (fail_after_) {
            if (written_ >= *fail_after_) return fail(&error_, ZIP_ER_WRITE, ENOSPC);
            want = static_cast<std::size_t>(std::min<std::uint64_t>(want, *fail_after_ - written_));
        }
        ssize_t n = ::pwrite(fd_, bytes + done, want, static_cast<off_t>(write_offset_ + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(&error_, ZIP_ER_WRITE, errno);
        }
        done += static_cast<zip_uint64_t>(n);
        written_ += static_cast<std::uint64_t>(n);
    }
    write_offset_ += length;
    write_end_ = std::max(write_end_, write_offset_);
    return static_cast<zip_int64_t>(length);
}

zip_int64_t OutputFile::callback(void* raw, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    auto* self = static_cast<OutputFile*>(raw);
    switch (cmd) {
        case ZIP_SOURCE_OPEN:
            self->read_offset_ = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            ssize_t n;
            do {
                n = ::pread(self->fd_, data, length, static_cast<off_t>(self->read_offset_));
            } while (n < 0 && errno == EINTR);
            if (n < 0) return fail(&self->error_, ZIP_ER_READ, errno);
            self->read_offset_ += static_cast<std::uint64_t>(n);
            return n;
        }
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
        case ZIP_SOURCE_COMMIT_WRITE:  // flushed by the caller once the archive is complete
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &self->error_);
            if (!st) return -1;
            struct stat info {};
            if (::fstat(self->fd_, &info) != 0) return fail(&self->error_, ZIP_ER_READ, errno);
            zip_stat_init(st);
            st->size = static_cast<zip_uint64_t>(info.st_size);
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error_, data, length);
        case ZIP_SOURCE_SEEK: {
            struct stat info {};
            if (::fstat(self->fd_, &info) != 0) return fail(&self->error_, ZIP_ER_READ, errno);
            auto offset = zip_source_seek_compute_offset(self->read_offset_,
                                                         static_cast<zip_uint64_t>(info.st_size),
                                                         data, length, &self->error_);
            if (offset < 0) return -1;
            self->read_offset_ = static_cast<std::uint64_t>(offset);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return static_cast<zip_int64_t>(self->read_offset_);
        case ZIP_SOURCE_BEGIN_WRITE:
        case ZIP_SOURCE_ROLLBACK_WRITE:
        case ZIP_SOURCE_REMOVE:
            if (::ftruncate(self->fd_, 0) != 0) return fail(&self->error_, ZIP_ER_WRITE, errno);
            self->write_offset_ = self->write_end_ = 0;
            return 0;
        case ZIP_SOURCE_WRITE:
            return self->write(data, length);
        case ZIP_SOURCE_SEEK_WRITE: {
            auto offset = zip_source_seek_compute_offset(self->write_offset_, self->write_end_,
                                                         data, length, &self->error_);
            if (offset < 0) return -1;
            self->write_offset_ = static_cast<std::uint64_t>(offset);
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE:
            return static_cast<zip_int64_t>(self->write_offset_);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE,
                ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_SEEK_WRITE,
                ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
        default:
            return fail(&self->error_, ZIP_ER_OPNOTSUPP, 0);
    }
}

// ---- one log

LogSource::~LogSource() {
    if (fd_ >= 0) ::close(fd_);
    zip_error_fini(&error_);
}

zip_source_t* LogSource::make_source(zip_error_t* error) {
    return zip_source_function_create(&LogSource::callback, this, error);
}

zip_int64_t LogSource::callback(void* raw, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    auto* self = static_cast<LogSource*>(raw);
    switch (cmd) {
        case ZIP_SOURCE_OPEN:
            self->copied_ = 0;
            self->ended_ = false;
            return 0;
        case ZIP_SOURCE_READ: {
            // A file that grew since it was opened is cut at the size it had then.
            auto want = std::min<std::uint64_t>({length, kChunk, self->limit_ - self->copied_});
            if (want == 0) return 0;
            ssize_t n;
            do {
                n = ::pread(self->fd_, data, want, static_cast<off_t>(self->copied_));
            } while (n < 0 && errno == EINTR);
            if (n < 0) return fail(&self->error_, ZIP_ER_READ, errno);
            if (n == 0) {
                self->ended_ = true;
                return 0;
            }
            self->copied_ += static_cast<std::uint64_t>(n);
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            // Shortened by its writer after it was opened: what was there is kept, and said so.
            if (self->ended_ && self->copied_ < self->limit_ && !self->reported_) {
                self->reported_ = true;
                if (self->on_short_) self->on_short_();
            }
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &self->error_);
            if (!st) return -1;
            zip_stat_init(st);  // the size is only known once the file has been read
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error_, data, length);
        case ZIP_SOURCE_FREE:
            return 0;  // owned by the archive builder
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
        default:
            return fail(&self->error_, ZIP_ER_OPNOTSUPP, 0);
    }
}

// ---- the manifest

zip_source_t* LateTextSource::make_source(zip_error_t* error) {
    return zip_source_function_create(&LateTextSource::callback, this, error);
}

zip_int64_t LateTextSource::callback(void* raw, void* data, zip_uint64_t length,
                                     zip_source_cmd_t cmd) {
    auto* self = static_cast<LateTextSource*>(raw);
    switch (cmd) {
        case ZIP_SOURCE_OPEN:
            self->text_ = self->make_();
            self->offset_ = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            std::size_t n = std::min<std::size_t>(length, self->text_.size() - self->offset_);
            std::memcpy(data, self->text_.data() + self->offset_, n);
            self->offset_ += n;
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &self->error_);
            if (!st) return -1;
            zip_stat_init(st);
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error_, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
        default:
            return fail(&self->error_, ZIP_ER_OPNOTSUPP, 0);
    }
}

}  // namespace zq_observability::diagnostics::detail
