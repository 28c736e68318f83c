#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>

#include "cleanup.hpp"
#include "session.hpp"
#include "shell_fixtures.hpp"

using namespace zq_e2e;
namespace fs = std::filesystem;

namespace {

class ShellE2E : public ShellProgramTest {
  protected:
    // The pid in the daemon's process record, once there is one.
    static std::optional<pid_t> recorded_daemon(const Home& h) {
        std::ifstream in(h.data_root() / ".daemon-pid");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        boost::system::error_code ec;
        auto value = boost::json::parse(text, ec);
        if (ec || !value.is_object() || !value.as_object().contains("pid")) return std::nullopt;
        return static_cast<pid_t>(value.at("pid").to_number<long long>());
    }
};

}  // namespace

TEST_F(ShellE2E, TheMainWindowIsRevealedOnceItsPageReportsReady) {
    auto shell = start();
    ASSERT_TRUE(eventually([&] { return revealed(); }, 30s)) << output();
    auto window = client->find("Morvessa");
    ASSERT_TRUE(window);
    // The first picture on screen is the page's, read as soon as the window shows: never the
    // black (or one-colour) window of a page that WebKit has not drawn yet.
    EXPECT_GT(client->distinct_colours(window->id, artifacts_dir() / "main-window.ppm"), 16);
    EXPECT_GE(window->width, 900);
    // The reveal needs the page's readiness call to have crossed the bridge; which line says so
    // depends on whether the daemon the shell started was connected when the window was created.
    EXPECT_TRUE(eventually([&] {
        return home.logged("Main window revealed after page and frontend became ready") ||
               home.logged("Main window revealed with restored content") ||
               home.logged("Main window revealed while restoration continues");
    }));
    EXPECT_FALSE(home.logged("Main window readiness timed out; revealing the existing window"));
    shell->signal(SIGINT);
    EXPECT_EQ(shell->wait(20s), 0);
    EXPECT_TRUE(home.logged("received Ctrl-C"));
    EXPECT_TRUE(home.logged("App exit requested, cancelling all tracked tasks"));
    EXPECT_TRUE(home.logged("Application exiting"));
}

TEST_F(ShellE2E, AQuickPanelLaunchWithNoShellRunningExitsOneAndShowsNothing) {
    auto shell = start({"--quick-panel"});
    EXPECT_EQ(shell->wait(20s), 1) << output();
    EXPECT_FALSE(client->find("Morvessa"));
    EXPECT_TRUE(home.logged("Morvessa GUI is not running; cannot show the quick panel"));
}

TEST_F(ShellE2E, StartUpFailuresExitOneBeforeAnyWindow) {
    auto bad_profile = start({}, {{"ZQ_PROFILE", "a b"}});
    EXPECT_EQ(bad_profile->wait(20s), 1);
    EXPECT_NE(output().find("unable to resolve app log directory"), std::string::npos) << output();

    fs::create_directories(home.data_root());
    std::ofstream(home.data_root() / "device_id.txt") << "not-a-uuid";
    auto bad_id = start();
    EXPECT_EQ(bad_id->wait(20s), 1);
    EXPECT_FALSE(client->find("Morvessa"));
}

TEST_F(ShellE2E, ASecondLaunchHandsOverToTheFirstAndExits) {
    auto first = start();
    ASSERT_TRUE(eventually([&] { return revealed(); }, 30s)) << output();
    auto second = start();
    EXPECT_EQ(second->wait(20s), 0);
    EXPECT_TRUE(eventually(
        [&] { return home.logged("Second instance launch detected; showing main window"); }));
    EXPECT_TRUE(first->running());
    first->signal(SIGINT);
    EXPECT_EQ(first->wait(20s), 0);
}

TEST_F(ShellE2E, SigintStopsAStandaloneDaemon) {
    if (!fs::exists(bin_dir() / "dezuvov")) GTEST_SKIP() << "the stand-in daemon is not built";
    Process daemon(bin_dir() / "dezuvov", {}, home.env(x->display()), home.path() / "daemon.txt");
    ASSERT_TRUE(eventually([&] { return fs::exists(home.data_root() / ".daemon-pid"); }, 20s));
    auto shell = start();
    ASSERT_TRUE(eventually([&] { return revealed(); }, 30s)) << output();
    shell->signal(SIGINT);
    EXPECT_EQ(shell->wait(20s), 0);
    EXPECT_TRUE(home.logged("full-quit: sent SIGTERM to local daemon"));
    EXPECT_TRUE(home.logged("full quit: local daemon stop attempt complete"));
    EXPECT_TRUE(daemon.wait(20s).has_value()) << "the daemon kept running";
}

TEST_F(ShellE2E, SigintLeavesAnInProcessDaemonRunning) {
    if (!fs::exists(bin_dir() / "dezuvov")) GTEST_SKIP() << "the stand-in daemon is not built";
    // A daemon hosted inside another program: a quitting shell must never signal it.
    Process daemon(bin_dir() / "dezuvov", {"--pid-mode", "in_process"}, home.env(x->display()),
                   home.path() / "daemon.txt");
    ASSERT_TRUE(eventually([&] { return recorded_daemon(home).has_value(); }, 20s));
    auto shell = start();
    ASSERT_TRUE(eventually([&] { return revealed(); }, 30s)) << output();
    shell->signal(SIGINT);
    EXPECT_EQ(shell->wait(20s), 0);
    EXPECT_TRUE(
        home.logged("full-quit: daemon is a legacy in-process GUI worker — refusing to signal"));
    EXPECT_FALSE(home.logged("full-quit: sent SIGTERM to local daemon"));
    EXPECT_TRUE(home.logged("full quit: local daemon stop attempt complete"));
    EXPECT_TRUE(daemon.running()) << "the in-process daemon was stopped";
}

TEST_F(ShellE2E, ADaemonTheShellSpawnedIsStoppedWithTheTestsHome) {
    if (!fs::exists(bin_dir() / "dezuvov")) GTEST_SKIP() << "the stand-in daemon is not built";
    auto own = std::make_unique<Home>();
    const auto root = own->path();
    auto env = own->env(x->display());
    auto shell = std::make_unique<Process>(bin_dir() / "morvessa", std::vector<std::string>{}, env,
                                           root / "shell-output.txt");
    // No daemon runs: the shell starts the stand-in beside it, which records itself.
    std::optional<pid_t> daemon;
    ASSERT_TRUE(eventually([&] { return (daemon = recorded_daemon(*own)).has_value(); }, 30s));
    ASSERT_TRUE(process_alive(*daemon));
    // A shell that dies without its full quit (a crash, a killed test) leaves its daemon behind.
    shell->signal(SIGKILL);
    shell->wait(20s);
    shell.reset();
    ASSERT_TRUE(process_alive(*daemon));

    own.reset();
    EXPECT_FALSE(process_alive(*daemon)) << "the daemon outlived the test's home";
    EXPECT_FALSE(fs::exists(root));
}

// Runs only inside the next test: starts a shell and hangs, as a test stuck on a wait would.
TEST_F(ShellE2E, HangsUntilItsDeadlineWhenAsked) {
    const char* report = std::getenv("ZQ_E2E_HANG_REPORT");
    if (!report) GTEST_SKIP() << "only run by ATestOverItsDeadlineStillStopsItsShellAndDaemon";
    auto shell = start();
    std::optional<pid_t> daemon;
    ASSERT_TRUE(eventually([&] { return (daemon = recorded_daemon(home)).has_value(); }, 60s));
    {
        std::ofstream out(std::string(report) + ".tmp");
        out << shell->pid() << " " << *daemon << " " << home.path().string() << "\n";
    }
    fs::rename(std::string(report) + ".tmp", report);
    set_test_deadline(1s);
    for (;;) pause();
}

TEST_F(ShellE2E, ATestOverItsDeadlineStillStopsItsShellAndDaemon) {
    if (std::getenv("ZQ_E2E_HANG_REPORT")) GTEST_SKIP();
    const auto report = home.path() / "hang-report.txt";
    auto env = home.env(x->display());
    env["ZQ_E2E_HANG_REPORT"] = report.string();
    env["ZQ_BIN_DIR"] = bin_dir().string();
    if (const char* run = std::getenv("ZQ_TEST_RUN_DIR")) env["ZQ_TEST_RUN_DIR"] = run;
    Process inner(fs::read_symlink("/proc/self/exe"),
                  {"--gtest_filter=ShellE2E.HangsUntilItsDeadlineWhenAsked"}, env,
                  home.path() / "inner-output.txt");
    const auto code = inner.wait(120s);
    std::ifstream in(report);
    pid_t shell = 0;
    pid_t daemon = 0;
    std::string inner_home;
    ASSERT_TRUE(in >> shell >> daemon >> inner_home) << "the inner test never got going";
    EXPECT_EQ(code, 1);
    std::ifstream log(home.path() / "inner-output.txt");
    std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(text.find("ran over its deadline"), std::string::npos) << text;
    EXPECT_FALSE(process_alive(shell));
    EXPECT_FALSE(process_alive(daemon)) << "the shell's daemon outlived the test";
    EXPECT_FALSE(fs::exists(inner_home));
}

// Another local user may take the launch socket's name first. The shell then sends that listener
// nothing, says why, and starts as the only instance it knows of.
TEST_F(ShellE2E, ALaunchSocketHeldByAnotherUserGetsNothingAndTheShellStarts) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to run a listener as another user";
    const std::string root = home.data_root().string();
    const std::string name = home.data_root().filename().string() + "." +
                             std::to_string(std::hash<std::string>{}(root)) + ".single-instance." +
                             std::to_string(getuid());
    int report[2];
    int ready[2];
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(ready), 0);
    const pid_t stranger = fork();
    ASSERT_GE(stranger, 0);
    if (stranger == 0) {
        close(report[0]);
        close(ready[0]);
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path + 1, name.data(), name.size());
        auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), length) != 0 || listen(fd, 1) != 0)
            _exit(3);
        (void)!write(ready[1], "r", 1);
        int client = accept(fd, nullptr, nullptr);
        char buffer[4096];
        ssize_t n = client >= 0 ? read(client, buffer, sizeof buffer) : -1;
        (void)!write(report[1], &n, sizeof n);
        _exit(0);
    }
    close(report[1]);
    close(ready[1]);
    char r = 0;
    ASSERT_EQ(read(ready[0], &r, 1), 1);

    auto shell = start({"--marker-argument"});
    ASSERT_TRUE(eventually([&] { return revealed(); }, 30s)) << output();
    ssize_t received = -1;
    ASSERT_EQ(read(report[0], &received, sizeof received), static_cast<ssize_t>(sizeof received));
    EXPECT_EQ(received, 0) << "the other user's listener received the launch";
    bool said_so = false;
    for (const auto& line : home.log_lines())
        said_so =
            said_so || (line.find("single-instance facility unavailable") != std::string::npos &&
                        line.find("held by another user (uid 65534)") != std::string::npos);
    EXPECT_TRUE(said_so);
    shell->signal(SIGINT);
    EXPECT_EQ(shell->wait(20s), 0);
    int status = 0;
    waitpid(stranger, &status, 0);
    close(report[0]);
    close(ready[0]);
}
