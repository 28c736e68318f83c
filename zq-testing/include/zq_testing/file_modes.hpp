#pragma once
// Permission bits as tests set them up and check them: the process's umask for one scope, and the
// mode a file or folder has.

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>

namespace zq_testing {

// Sets the umask for one scope and puts the old one back.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : before_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(before_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t before_;
};

// The permission bits of what `path` names (through links); 0 when it cannot be read.
inline mode_t mode_of(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

}  // namespace zq_testing
