#include "zq_platform/small_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zq_platform {
namespace fs = std::filesystem;

namespace {

std::error_code errno_code(int value) {
    return {value, std::generic_category()};
}

const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

SmallFileError failure(const fs::path& path, int error) {
    return SmallFileError{error == ENOENT ? SmallFileFault::missing : SmallFileFault::unreadable,
                          path,
                          errno_code(error),
                          {},
                          0};
}

SmallFileError not_regular(const fs::path& path, mode_t mode) {
    return SmallFileError{SmallFileFault::not_regular, path,
                          errno_code(S_ISDIR(mode) ? EISDIR : EINVAL), kind_of(mode), 0};
}

SmallFileError too_large(const fs::path& path, std::uint64_t limit) {
    return SmallFileError{SmallFileFault::too_large, path, errno_code(EFBIG), {}, limit};
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

std::string SmallFileError::message() const {
    switch (fault) {
        case SmallFileFault::not_regular:
            return "not a regular file (" + kind + ")";
        case SmallFileFault::too_large:
            return "larger than " + std::to_string(limit) + " bytes";
        case SmallFileFault::missing:
        case SmallFileFault::unreadable:
            break;
    }
    return error.message();
}

int open_for_reading(const fs::path& path, bool follow_links) {
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (!follow_links) flags |= O_NOFOLLOW;
    int fd = ::open(path.c_str(), flags);
    return fd >= 0 ? fd : -errno;
}

zq::Result<std::string, SmallFileError> read_small_file(const fs::path& path, std::uint64_t limit) {
    // Decided on the path first: opening a FIFO or a device may block, or do something, before
    // its descriptor could be looked at.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return zq::fail(failure(path, errno));
    if (!S_ISREG(info.st_mode)) return zq::fail(not_regular(path, info.st_mode));
    if (static_cast<std::uint64_t>(info.st_size) > limit) return zq::fail(too_large(path, limit));

    Descriptor fd(open_for_reading(path));
    if (fd.get() < 0) return zq::fail(failure(path, -fd.get()));
    // Again on what was opened: the path may have been swapped since it was looked at.
    if (::fstat(fd.get(), &info) != 0) return zq::fail(failure(path, errno));
    if (!S_ISREG(info.st_mode)) return zq::fail(not_regular(path, info.st_mode));
    if (static_cast<std::uint64_t>(info.st_size) > limit) return zq::fail(too_large(path, limit));

    // One byte past the limit tells a file that grew since the fstat from one that fits.
    std::string text;
    text.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == text.size()) {
            if (filled > limit) return zq::fail(too_large(path, limit));
            text.resize(std::min<std::uint64_t>(limit + 1, text.size() * 2 + 4096));
        }
        ssize_t n = ::read(fd.get(), text.data() + filled, text.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return zq::fail(failure(path, errno));
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    if (filled > limit) return zq::fail(too_large(path, limit));
    text.resize(filled);
    return text;
}

}  // namespace zq_platform
