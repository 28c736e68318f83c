#include "zq_platform/atomic_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace zq_platform {
namespace fs = std::filesystem;

namespace {

std::error_code last_error() {
    return {errno, std::generic_category()};
}

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closing can report a deferred write error (NFS and friends), so it is checked.
    std::error_code close() {
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) return last_error();
        return {};
    }

  private:
    int fd_;
};

// Writes everything to an open file, fsyncs and closes it.
std::error_code write_all(Fd& fd, std::string_view contents) {
    const char* p = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        ssize_t n = ::write(fd.get(), p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd.get()) != 0) return last_error();
    return fd.close();
}

// The mode a replacement gets: the one the target already has, so a file its owner narrowed (or
// widened) stays so; a new file is the owner's alone, as these files hold the user's settings.
mode_t replacement_mode(const fs::path& target) {
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 0777;
    return 0600;
}

// Creates or truncates `path`, gives it `mode` whatever the umask or a leftover file's mode,
// writes everything, fsyncs and closes it.
std::error_code write_whole_file(const fs::path& path, std::string_view contents, mode_t mode) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    if (fd.get() < 0) return last_error();
    if (::fchmod(fd.get(), mode) != 0) return last_error();
    return write_all(fd, contents);
}

zq::Status<AtomicWriteError> replace_through_fixed_temporary(const fs::path& target,
                                                             std::string_view contents,
                                                             AtomicWriteOptions options) {
    const fs::path tmp = temporary_path_for(target);
    const mode_t mode = replacement_mode(target);
    std::error_code ignored;
    if (auto ec = write_whole_file(tmp, contents, mode)) {
        fs::remove(tmp, ignored);
        return zq::fail(AtomicWriteError{AtomicWriteStage::write_temporary, tmp, ec, {}});
    }
    if (std::rename(tmp.c_str(), target.c_str()) == 0) {
        sync_folder(target.parent_path());
        return zq::ok();
    }
    const auto rename_error = last_error();
    if (!options.direct_write_fallback) {
        fs::remove(tmp, ignored);
        return zq::fail(AtomicWriteError{AtomicWriteStage::rename, target, rename_error, {}});
    }
    if (auto ec = write_whole_file(target, contents, mode)) {
        return zq::fail(AtomicWriteError{AtomicWriteStage::direct_write, target, ec, rename_error});
    }
    fs::remove(tmp, ignored);
    sync_folder(target.parent_path());
    return zq::ok();
}

zq::Status<AtomicWriteError> replace_through_unique_temporary(const fs::path& target,
                                                              std::string_view contents) {
    // mkostemp creates the file exclusively under a fresh random name, so two writers (or a
    // planted file or link) never share one temporary file.
    std::string name = temporary_path_for(target).string() + "XXXXXX";
    Fd fd(::mkostemp(name.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return zq::fail(
            AtomicWriteError{AtomicWriteStage::write_temporary, name, last_error(), {}});
    std::error_code ignored;
    if (::fchmod(fd.get(), replacement_mode(target)) != 0) {
        const auto ec = last_error();
        fs::remove(name, ignored);
        return zq::fail(AtomicWriteError{AtomicWriteStage::write_temporary, name, ec, {}});
    }
    if (auto ec = write_all(fd, contents)) {
        fs::remove(name, ignored);
        return zq::fail(AtomicWriteError{AtomicWriteStage::write_temporary, name, ec, {}});
    }
    if (std::rename(name.c_str(), target.c_str()) != 0) {
        const auto ec = last_error();
        fs::remove(name, ignored);
        return zq::fail(AtomicWriteError{AtomicWriteStage::rename, target, ec, {}});
    }
    sync_folder(target.parent_path());
    return zq::ok();
}

}  // namespace

fs::path temporary_path_for(const fs::path& target) {
    fs::path tmp = target;
    tmp += ".tmp";
    return tmp;
}

zq::Result<fs::path, std::error_code> final_link_target(const fs::path& path) {
    fs::path current = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (fs::symlink_status(current, ec).type() != fs::file_type::symlink) return current;
        fs::path next = fs::read_symlink(current, ec);
        if (ec) return zq::fail(ec);
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return zq::fail(std::error_code(ELOOP, std::generic_category()));
}

void sync_folder(const fs::path& folder) {
    Fd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

zq::Status<AtomicWriteError> write_file_atomically(const fs::path& target,
                                                   std::string_view contents,
                                                   AtomicWriteOptions options) {
    auto resolved = final_link_target(target);
    if (!resolved)
        return zq::fail(
            AtomicWriteError{AtomicWriteStage::write_temporary, target, resolved.error(), {}});
    return replace_through_fixed_temporary(*resolved, contents, options);
}

zq::Status<AtomicWriteError> write_file_via_unique_temporary(const fs::path& target,
                                                             std::string_view contents) {
    auto resolved = final_link_target(target);
    if (!resolved)
        return zq::fail(
            AtomicWriteError{AtomicWriteStage::write_temporary, target, resolved.error(), {}});
    return replace_through_unique_temporary(*resolved, contents);
}

}  // namespace zq_platform
