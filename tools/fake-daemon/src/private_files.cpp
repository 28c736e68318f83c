#include "private_files.hpp"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "log.hpp"

namespace fake_daemon {

namespace fs = std::filesystem;

namespace {

std::string octal(mode_t mode) {
    std::array<char, 8> text{};
    static_cast<void>(
        std::snprintf(text.data(), text.size(), "%04o", static_cast<unsigned>(mode & 07777)));
    return text.data();
}

// Narrows what `path` names when others may read, write or enter it. Leaves anything that is not
// of the expected kind alone (a folder where a file belongs is the store's problem, not ours).
void narrow(const fs::path& path, bool folder) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return;  // absent: created private later
    if (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)) return;
    if ((info.st_mode & 077) == 0) return;
    const mode_t wanted = folder ? 0700 : 0600;
    if (::chmod(path.c_str(), wanted) != 0) {
        log_line("cannot narrow " + path.string() + " from " + octal(info.st_mode) + " to " +
                 octal(wanted) + ": " + std::strerror(errno) + "; others may read it");
        return;
    }
    log_line(zq_observability::Level::info, "narrowed " + path.string() + " from " +
                                                octal(info.st_mode) + " to " + octal(wanted) +
                                                ": it holds this user's clipboard");
}

}  // namespace

void keep_private(const fs::path& dir) {
    fs::create_directories(dir);
    narrow(dir, true);
    for (const char* name : {"history.sqlite3", "history.sqlite3-wal", "history.sqlite3-shm",
                             "settings.json", "state.json", "relay-tokens.json", "daemon.conn",
                             "daemon-startup.conn", ".daemon-pid", ".dezuvov-handover.json"})
        narrow(dir / name, false);
}

}  // namespace fake_daemon
