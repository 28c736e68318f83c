#include "zq_platform/private_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace zq_platform {
namespace fs = std::filesystem;

namespace {

constexpr mode_t kPrivateFolder = 0700;
constexpr mode_t kPrivateFile = 0600;

std::error_code last_error() {
    return {errno, std::generic_category()};
}

bool is_folder(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::error_code create_private_folders(const fs::path& folder) {
    // From the folder up to the first component that exists, then created top-down.
    std::vector<fs::path> missing;
    for (fs::path p = folder; !p.empty();) {
        struct stat info {};
        if (::stat(p.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) return std::make_error_code(std::errc::not_a_directory);
            break;
        }
        if (errno != ENOENT) return last_error();
        missing.push_back(p);
        fs::path parent = p.parent_path();
        if (parent == p) break;
        p = std::move(parent);
    }
    // Made from the outermost missing folder inwards.
    std::reverse(missing.begin(), missing.end());
    for (const auto& folder : missing) {
        if (::mkdir(folder.c_str(), kPrivateFolder) == 0) {
            // Only a umask that takes the owner's own bits leaves it narrower; widening it back
            // to 0700 never opens it to anyone else.
            struct stat info {};
            if (::stat(folder.c_str(), &info) == 0 && (info.st_mode & 07777) != kPrivateFolder)
                ::chmod(folder.c_str(), kPrivateFolder);
            continue;
        }
        // Another process may have made it meanwhile; that one keeps its mode.
        if (errno == EEXIST) {
            if (is_folder(folder)) continue;
            return std::make_error_code(std::errc::not_a_directory);
        }
        return last_error();
    }
    return {};
}

int open_private_file(const fs::path& path, int flags) {
    flags &= ~(O_CREAT | O_EXCL);
    int fd = ::open(path.c_str(), flags);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, kPrivateFile);
    if (fd >= 0) {
        struct stat info {};
        if (::fstat(fd, &info) == 0 && (info.st_mode & 07777) != kPrivateFile)
            ::fchmod(fd, kPrivateFile);
        return fd;
    }
    if (errno != EEXIST) return -1;
    // Made by another process between the two opens (it keeps its mode), or a link whose target
    // does not exist yet, which is created at the link's target, still 0600 at most.
    return ::open(path.c_str(), flags | O_CREAT, kPrivateFile);
}

}  // namespace zq_platform
