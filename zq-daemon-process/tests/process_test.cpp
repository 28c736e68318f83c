#include "zq_daemon_process/process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "zq_daemon_process/records.hpp"
#include "zq_testing/environment.hpp"
#include "zq_testing/eventually.hpp"
#include "zq_testing/files.hpp"
#include "zq_testing/temp_folder.hpp"

namespace zdp = zq_daemon_process;
namespace fs = std::filesystem;
using zq_testing::eventually;
using zq_testing::read_text;
using zq_testing::TempFolder;
using zq_testing::write_text;

namespace {

void make_executable_script(const fs::path& path, const std::string& body) {
    write_text(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// A stand-in "daemon" that writes what it was started with, then becomes `sleep`.
const char* kProbeScript =
    "out=\"$SPAWN_PROBE_OUT\"\n"
    "{ echo \"pid=$$\"; echo \"origin=${ZQ_DAEMON_SPAWN_ORIGIN-unset}\";"
    " echo \"mode=${ZQ_DAEMON_RUN_MODE-unset}\"; echo \"me=$0\"; } > \"$out.tmp\"\n"
    "mv \"$out.tmp\" \"$out\"\n"
    "exec sleep 60\n";

std::string field(const std::string& text, const std::string& key) {
    auto pos = text.find(key + "=");
    if (pos == std::string::npos) return {};
    auto end = text.find('\n', pos);
    return text.substr(pos + key.size() + 1, end - pos - key.size() - 1);
}

pid_t parent_of(pid_t pid) {
    std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
    auto close_paren = stat.rfind(')');
    return static_cast<pid_t>(std::stol(stat.substr(close_paren + 4)));
}

class SpawnTest : public ::testing::Test {
  protected:
    void SetUp() override {
        out_ = tmp_.path() / "probe.out";
        probe_out_.emplace("SPAWN_PROBE_OUT", out_.c_str());
        run_mode_.emplace("ZQ_DAEMON_RUN_MODE", nullptr);
        zdp::set_data_root_resolver([d = tmp_.path() / "data"] { return std::optional(d); });
    }
    void TearDown() override {
        if (spawned_ > 0) kill(spawned_, SIGKILL);
        zdp::set_data_root_resolver({});
    }
    std::string await_probe() {
        EXPECT_TRUE(eventually([&] { return fs::exists(out_); }));
        std::string text = read_text(out_);
        spawned_ = std::stoi(field(text, "pid"));
        return text;
    }
    TempFolder tmp_;
    fs::path out_;
    std::optional<zq_testing::ScopedEnv> probe_out_;
    std::optional<zq_testing::ScopedEnv> run_mode_;
    pid_t spawned_ = -1;
};

TEST_F(SpawnTest, SiblingWinsOverPathAndFolderNamedLikeTheDaemonIsSkipped) {
    make_executable_script(tmp_.path() / "shell" / "dezuvov", kProbeScript);
    make_executable_script(tmp_.path() / "bin" / "dezuvov", kProbeScript);
    fs::create_directories(tmp_.path() / "other" / "dezuvov");

    zdp::BinarySearch search{tmp_.path() / "shell" / "morvessa", (tmp_.path() / "bin").string(),
                             std::nullopt};
    auto found = zdp::resolve_daemon_binary(search);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, tmp_.path() / "shell" / "dezuvov");

    search.self_exe = tmp_.path() / "other" / "morvessa";
    found = zdp::resolve_daemon_binary(search);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, tmp_.path() / "bin" / "dezuvov");
}

TEST_F(SpawnTest, PathSearchExpandsHomeAndSkipsRelativeEntries) {
    make_executable_script(tmp_.path() / "home" / "tools" / "dezuvov", kProbeScript);
    make_executable_script(tmp_.path() / "rel" / "dezuvov", kProbeScript);
    auto cwd = fs::current_path();
    fs::current_path(tmp_.path());
    zdp::BinarySearch search{tmp_.path() / "none" / "morvessa", "rel::~/tools",
                             (tmp_.path() / "home").string()};
    auto found = zdp::resolve_daemon_binary(search);
    fs::current_path(cwd);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, tmp_.path() / "home" / "tools" / "dezuvov");
}

TEST_F(SpawnTest, MissingExecutableIsResolveBinary) {
    zdp::BinarySearch search{tmp_.path() / "morvessa", "/nonexistent-zq", std::nullopt};
    auto r = zdp::spawn_daemon(std::nullopt, search);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, zdp::SpawnError::Kind::ResolveBinary);
    EXPECT_EQ(r.error().display(),
              "failed to resolve `dezuvov` binary for spawn: `dezuvov` not found as sibling of the "
              "spawning binary or in PATH");
}

TEST_F(SpawnTest, ExecFailureIsSpawnErrorWithCause) {
    // A regular file that is not executable: found, but cannot be started.
    write_text(tmp_.path() / "dezuvov", "not a program");
    zdp::BinarySearch search{tmp_.path() / "morvessa", "", std::nullopt};
    auto r = zdp::spawn_daemon(std::nullopt, search);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, zdp::SpawnError::Kind::Spawn);
    EXPECT_EQ(r.error().display(), "failed to spawn daemon process: failed to spawn daemon via `" +
                                       (tmp_.path() / "dezuvov").string() + "`");
    ASSERT_NE(r.error().error.cause(), nullptr);
}

TEST_F(SpawnTest, DetachedWithOriginAndHandoverRunMode) {
    make_executable_script(tmp_.path() / "dezuvov", kProbeScript);
    write_text(tmp_.path() / "data" / ".dezuvov-handover.json",
               R"({"target_mode":"user service","generation":7})");
    // A descriptor the shell holds open without close-on-exec must not reach the daemon. It names
    // a file of its own, so it cannot be mistaken for stdio or for what the loader opens.
    const fs::path leaked_file = tmp_.path() / "leaked-descriptor";
    write_text(leaked_file, "");
    int leaked = open(leaked_file.c_str(), O_RDONLY);
    ASSERT_GE(leaked, 3);
    zdp::BinarySearch search{tmp_.path() / "morvessa", "", std::nullopt};
    auto r = zdp::spawn_daemon(std::nullopt, search);
    close(leaked);
    ASSERT_TRUE(r.has_value()) << r.error().display();

    std::string text = await_probe();
    EXPECT_EQ(field(text, "origin"), "gui");
    EXPECT_EQ(field(text, "mode"), "user service");

    // Right after exec the dynamic loader may still hold a library open, so the descriptors are
    // judged once `sleep` is asleep; the leaked one must not show up at any point on the way.
    const std::string proc = "/proc/" + std::to_string(spawned_);
    bool leaked_seen = false;
    std::vector<std::string> fds;
    const bool settled = eventually([&] {
        std::error_code ec;
        if (fs::read_symlink(proc + "/exe", ec).filename() != "sleep") return false;
        fds.clear();
        for (auto it = fs::directory_iterator(proc + "/fd", ec);
             !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::error_code link_ec;
            if (fs::read_symlink(it->path(), link_ec) == leaked_file) leaked_seen = true;
            fds.push_back(it->path().filename().string());
        }
        std::sort(fds.begin(), fds.end());
        const std::string stat = read_text(proc + "/stat");
        const auto paren = stat.rfind(')');
        const bool asleep =
            paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'S';
        return asleep && fds == std::vector<std::string>{"0", "1", "2"};
    });
    EXPECT_FALSE(leaked_seen) << "the leaked descriptor reached the daemon";
    EXPECT_TRUE(settled) << "descriptors of the sleeping daemon: " << ::testing::PrintToString(fds);

    // It runs in its own session and is not our child (nothing to reap).
    EXPECT_NE(getsid(spawned_), getsid(0));
    EXPECT_NE(parent_of(spawned_), getpid());
    std::error_code ec;
    EXPECT_EQ(fs::read_symlink(proc + "/fd/1", ec), "/dev/null");
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // no child of ours is left over
}

TEST_F(SpawnTest, WithoutHandoverOnlyTheOriginIsSet) {
    make_executable_script(tmp_.path() / "dezuvov", kProbeScript);
    write_text(tmp_.path() / "data" / ".dezuvov-handover.json", R"({"target_mode":"x"})");
    zdp::BinarySearch search{tmp_.path() / "morvessa", "", std::nullopt};
    ASSERT_TRUE(zdp::spawn_daemon(std::nullopt, search).has_value());
    std::string text = await_probe();
    EXPECT_EQ(field(text, "origin"), "gui");
    EXPECT_EQ(field(text, "mode"), "unset");
}

// A child process running a copy of `sleep` under the given name.
pid_t start_named_sleeper(const fs::path& dir, const char* name) {
    fs::path copy = dir / name;
    fs::copy_file("/bin/sleep", copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms::owner_all);
    pid_t pid = fork();
    if (pid == 0) {
        execl(copy.c_str(), name, "60", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Wait until the exec has happened so /proc names the new image.
    eventually([&] {
        std::error_code ec;
        return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).filename() == name;
    });
    return pid;
}

TEST(StopTest, RefusalsNeverSignal) {
    struct Case {
        std::uint32_t pid;
        std::string message;
    };
    const auto self = static_cast<std::uint32_t>(getpid());
    const Case cases[] = {
        {0, "refusing to terminate pid 0"},
        {static_cast<std::uint32_t>(INT_MAX) + 1u,
         "refusing to terminate pid 2147483648: not a valid process id"},
        {UINT32_MAX, "refusing to terminate pid 4294967295: not a valid process id"},
        {self, "refusing to terminate pid " + std::to_string(self) + ": it is this process"},
    };
    for (const auto& c : cases) {
        auto r = zdp::terminate_process(c.pid);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), c.message);
    }
    EXPECT_FALSE(zdp::is_process_alive(0));
}

TEST(StopTest, ReusedPidOfAnotherProgramIsTreatedAsGone) {
    TempFolder tmp;
    pid_t other = start_named_sleeper(tmp.path(), "not-the-daemon");
    EXPECT_TRUE(zdp::is_process_alive(other));
    EXPECT_FALSE(zdp::is_daemon_process_alive(other));
    auto r = zdp::terminate_process(other);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "no such process: pid " + std::to_string(other));
    EXPECT_EQ(waitpid(other, nullptr, WNOHANG), 0);  // still running, untouched
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
}

TEST(StopTest, DaemonIsEndedBySigtermAndThenNotAlive) {
    TempFolder tmp;
    pid_t daemon = start_named_sleeper(tmp.path(), "dezuvov");
    EXPECT_TRUE(zdp::is_daemon_process_alive(daemon));
    ASSERT_TRUE(zdp::terminate_process(daemon).has_value());
    // An ended but unreaped child is not alive.
    ASSERT_TRUE(eventually([&] { return !zdp::is_process_alive(daemon); }));
    int status = 0;
    ASSERT_EQ(waitpid(daemon, &status, 0), daemon);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    auto again = zdp::terminate_process(daemon);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error(), "no such process: pid " + std::to_string(daemon));
}

}  // namespace
