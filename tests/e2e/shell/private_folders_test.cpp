// The shell's own folders and its log are the user's alone from the instant they exist, even
// when it is started with a umask that would leave them open to everyone. A later look would
// prove nothing (the daemon narrows the data folder on its own start), so each folder's parent
// is watched and every new entry looked at the moment it is reported.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <zq_testing/file_modes.hpp>

#include "private_bus.hpp"
#include "session.hpp"

using namespace zq_e2e;
using zq_testing::ScopedUmask;
namespace fs = std::filesystem;

namespace {

// Watches a chain of folders from one that exists down, adding a watch on each folder of the
// chain as it appears, and keeps the mode each path of interest had when it was first seen.
class CreationWatch {
  public:
    // `chain`: the folders to follow; `files_in`: a folder whose new files are of interest too.
    CreationWatch(const fs::path& top, std::set<fs::path> chain, fs::path files_in)
        : chain_(std::move(chain)), files_in_(std::move(files_in)) {
        // The instances are counted per user (128 by default), and the session buses and web
        // processes of other tests hold some: one freed by a test that ends is waited for.
        eventually([&] {
            fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            error_ = fd_ < 0 ? errno : 0;
            return fd_ >= 0 || error_ != EMFILE;
        });
        if (fd_ >= 0) watch(top);
    }
    ~CreationWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    CreationWatch(const CreationWatch&) = delete;
    CreationWatch& operator=(const CreationWatch&) = delete;

    bool ok() const { return fd_ >= 0; }
    // Why there is no watch.
    std::string error() const { return std::strerror(error_); }

    // Handles what has been reported; waits at most `wait` for a report.
    void pump(std::chrono::milliseconds wait) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return;
        alignas(inotify_event) std::array<char, 16384> buffer{};
        for (;;) {
            const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            if (n <= 0) return;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                auto folder = folders_.find(event->wd);
                if (folder == folders_.end() || event->len == 0) continue;
                seen(folder->second / event->name);
            }
        }
    }

    // The mode each path of interest had when first seen.
    const std::map<fs::path, mode_t>& modes() const { return modes_; }

  private:
    void watch(const fs::path& folder) {
        const int wd = inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO);
        if (wd < 0) return;
        folders_[wd] = folder;
        // What was made before the watch took hold is looked at now.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) seen(entry.path());
    }

    void seen(const fs::path& path) {
        const bool folder_of_interest = chain_.contains(path);
        const bool file_of_interest = path.parent_path() == files_in_;
        if (!folder_of_interest && !file_of_interest) return;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) return;
        if (modes_.try_emplace(path, info.st_mode).second && folder_of_interest &&
            S_ISDIR(info.st_mode))
            watch(path);
    }

    int fd_ = -1;
    int error_ = 0;
    std::set<fs::path> chain_;
    fs::path files_in_;
    std::map<int, fs::path> folders_;
    std::map<fs::path, mode_t> modes_;
};

std::string mode_text(mode_t mode) {
    std::ostringstream out;
    out << std::oct << (mode & 07777);
    return out.str();
}

}  // namespace

TEST(PrivateFoldersE2E, DataLogAndWebFoldersAndTheLogAreOwnerOnlyFromTheStartUnderAnOpenUmask) {
    if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    if (!fs::exists(bin_dir() / "morvessa")) GTEST_SKIP() << "morvessa is not built";
    Xvfb x;
    ASSERT_TRUE(x.ok());
    XClient client(x.display());
    ASSERT_TRUE(client.ok());

    // An empty home: every folder below it is the shell's to make.
    Home home;
    for (const char* made : {".local", ".config", ".cache"}) fs::remove_all(home.path() / made);
    const fs::path local = home.path() / ".local";
    const fs::path data = home.data_root();
    const fs::path logs = data / "logs";
    const fs::path web = data / "webview";
    const fs::path chain[] = {local, local / "share", data, logs, web, web / "cache"};
    CreationWatch watch(home.path(), std::set<fs::path>(std::begin(chain), std::end(chain)), logs);
    ASSERT_TRUE(watch.ok()) << "no inotify instance: " << watch.error();

    // A session bus of the test's own, stopped with it: without one the toolkit would start one
    // on the X server that outlives the test.
    PrivateBus bus;
    ASSERT_TRUE(bus.ok());
    auto env = home.env(x.display());
    env["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
    env["NO_AT_BRIDGE"] = "1";

    const fs::path output = home.path() / "shell-output.txt";
    std::unique_ptr<Process> shell;
    {
        ScopedUmask open_to_all(0);
        shell = std::make_unique<Process>(bin_dir() / "morvessa", std::vector<std::string>{}, env,
                                          output);
    }
    const auto read_output = [&] {
        std::ifstream in(output);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };

    // Everything wanted has appeared once the web folder's cache and a log file are there.
    const auto is_shell_log = [&](const fs::path& path) {
        return path.parent_path() == logs &&
               path.filename().string().starts_with("morvessa-gui.json.");
    };
    const auto log_file_seen = [&] {
        return std::ranges::any_of(watch.modes(),
                                   [&](const auto& entry) { return is_shell_log(entry.first); });
    };
    ASSERT_TRUE(eventually(
        [&] {
            watch.pump(std::chrono::milliseconds(200));
            return watch.modes().contains(web / "cache") && log_file_seen();
        },
        60s))
        << read_output();

    for (const auto& folder : {data, logs, web, web / "cache"}) {
        SCOPED_TRACE(folder.string());
        ASSERT_TRUE(watch.modes().contains(folder));
        const mode_t mode = watch.modes().at(folder);
        EXPECT_TRUE(S_ISDIR(mode));
        EXPECT_EQ(mode_text(mode), "700");
    }
    for (const auto& [path, mode] : watch.modes()) {
        if (!is_shell_log(path)) continue;
        SCOPED_TRACE(path.string());
        EXPECT_TRUE(S_ISREG(mode));
        EXPECT_EQ(mode_text(mode), "600");
    }

    // The shell works as usual meanwhile, and quits.
    ASSERT_TRUE(eventually(
        [&] {
            auto window = client.find("Morvessa");
            return window && window->viewable;
        },
        60s))
        << read_output();
    shell->signal(SIGINT);
    EXPECT_EQ(shell->wait(20s), 0) << read_output();
}
