#pragma once
// One way to read the shell's small files (settings, the daemon's records, preferences, the
// update stores): only a regular file is ever read, never a FIFO, a device or a folder put in its
// place, and never more than the size that kind of file can sensibly hold, so a damaged data
// folder can neither block the shell nor make it read without end.

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "zq/result.hpp"

namespace zq_platform {

// The most bytes each kind of file may hold. A larger file is refused whole, never cut short.
//
// settings.json: the daemon writes it from settings it accepts in one request of up to 64 MiB, so
// the shell reads whatever its daemon may have written.
inline constexpr std::uint64_t kSettingsFileLimit = std::uint64_t{64} << 20;
// visual-effects.json: the preference record is a few dozen bytes; 4,096 is its format's limit.
inline constexpr std::uint64_t kVisualEffectsFileLimit = 4096;
// Every other small record: the daemon's records, the device identifier, the daemon's token
// file, the desktop preference and the update stores each hold a handful of short texts.
inline constexpr std::uint64_t kRecordFileLimit = std::uint64_t{64} << 10;

enum class SmallFileFault {
    missing,      // nothing at the path, a link to nothing included
    not_regular,  // a folder, FIFO, socket or device
    too_large,    // more bytes than the limit
    unreadable,   // the file exists but cannot be opened or read (permission, I/O)
};

struct SmallFileError {
    SmallFileFault fault = SmallFileFault::unreadable;
    std::filesystem::path path;
    // The system's error: ENOENT, EACCES, EIO…; EISDIR for a folder, EINVAL for another
    // non-regular file, EFBIG for a file over the limit.
    std::error_code error;
    std::string kind;         // not_regular: what is there ("a folder", "a FIFO", …)
    std::uint64_t limit = 0;  // too_large: the limit it exceeds

    // Why, without the path: "No such file or directory", "not a regular file (a FIFO)",
    // "larger than 4096 bytes", "Permission denied".
    std::string message() const;
};

// Reads the whole file at `path` (links followed) when it is a regular file of at most `limit`
// bytes. The kind of file is checked on the path before anything is opened, and again on the
// opened descriptor, which is opened without blocking, so a file swapped in between is caught.
zq::Result<std::string, SmallFileError> read_small_file(const std::filesystem::path& path,
                                                        std::uint64_t limit);

// Opens `path` read-only without ever blocking, close-on-exec, never as a controlling terminal;
// `follow_links` false refuses a link (ELOOP). Returns the descriptor, or -errno. The caller
// still checks the descriptor's kind (fstat) before reading from it.
int open_for_reading(const std::filesystem::path& path, bool follow_links = true);

}  // namespace zq_platform
