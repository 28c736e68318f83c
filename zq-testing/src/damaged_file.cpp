#include "zq_testing/damaged_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace zq_testing {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void setup_failed(const std::string& what, const fs::path& path) {
    throw std::runtime_error(what + " " + path.string());
}

// FNV-1a over the bytes: enough to tell whether a file changed.
std::uint64_t digest_of(const fs::path& path, std::uint64_t limit) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return 0;
    std::uint64_t hash = 1469598103934665603ull;
    char buffer[65536];
    for (std::uint64_t left = limit; left > 0;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof buffer));
        ssize_t n = ::read(fd, buffer, want);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            hash ^= static_cast<unsigned char>(buffer[i]);
            hash *= 1099511628211ull;
        }
        left -= static_cast<std::uint64_t>(n);
    }
    ::close(fd);
    return hash;
}

}  // namespace

std::string_view damage_name(Damage damage) {
    switch (damage) {
        case Damage::fifo:
            return "fifo";
        case Damage::link_to_dev_zero:
            return "link_to_dev_zero";
        case Damage::folder:
            return "folder";
        case Damage::over_limit:
            return "over_limit";
        case Damage::no_access:
            return "no_access";
    }
    return "?";
}

void plant_damage(const fs::path& path, Damage damage, std::uint64_t limit,
                  std::string_view content) {
    switch (damage) {
        case Damage::fifo:
            if (::mkfifo(path.c_str(), 0600) != 0) setup_failed("mkfifo", path);
            return;
        case Damage::link_to_dev_zero:
            fs::create_symlink("/dev/zero", path);
            return;
        case Damage::folder: {
            fs::create_directory(path);
            int fd = ::open((path / "inside").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0) setup_failed("create", path / "inside");
            ::close(fd);
            return;
        }
        case Damage::over_limit: {
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0) setup_failed("create", path);
            const std::string_view head = "{\"a\":1}\n";
            bool ok = ::write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
                      ::ftruncate(fd, static_cast<off_t>(limit + 1)) == 0;
            ::close(fd);
            if (!ok) setup_failed("fill", path);
            return;
        }
        case Damage::no_access: {
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0) setup_failed("create", path);
            bool ok = ::write(fd, content.data(), content.size()) ==
                          static_cast<ssize_t>(content.size()) &&
                      ::fchmod(fd, 0) == 0;
            ::close(fd);
            if (!ok) setup_failed("fill", path);
            return;
        }
    }
}

PathState path_state(const fs::path& path, std::uint64_t digest_bytes) {
    PathState state;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        state.type = fs::file_type::not_found;
        return state;
    }
    std::error_code ec;
    state.type = fs::symlink_status(path, ec).type();
    state.mode = info.st_mode & 07777;
    state.size = static_cast<std::uintmax_t>(info.st_size);
    state.modified_ns =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    if (S_ISLNK(info.st_mode)) state.link = fs::read_symlink(path, ec).string();
    if (S_ISREG(info.st_mode)) state.digest = digest_of(path, digest_bytes);
    if (S_ISDIR(info.st_mode)) {
        for (const auto& entry : fs::directory_iterator(path, ec))
            state.entries.push_back(entry.path().filename().string());
        std::sort(state.entries.begin(), state.entries.end());
    }
    return state;
}

std::string describe(const PathState& state) {
    std::string out = "type " + std::to_string(static_cast<int>(state.type)) + ", mode " +
                      std::to_string(state.mode) + ", size " + std::to_string(state.size);
    if (!state.link.empty()) out += ", link " + state.link;
    if (!state.entries.empty()) {
        out += ", entries";
        for (const auto& e : state.entries) out += " " + e;
    }
    return out;
}

}  // namespace zq_testing
