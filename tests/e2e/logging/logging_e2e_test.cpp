// The shell executable, run as a user would start it, with a temporary home: where its logs go,
// what the console shows, and how it treats its device identifier file.
//
// The executable is $ZQ_SHELL_EXE, or "morvessa" in $ZQ_BIN_DIR. It runs with no display, so it
// stops once it tries to open its first window; everything checked here happens before that.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include <zq_testing/temp_folder.hpp>

#include "cleanup.hpp"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string utc_date_now() {
    auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    std::chrono::year_month_day ymd{today};
    char buf[16];
    // A four-digit year, a month and a day always fit.
    (void)std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                        static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buf;
}

fs::path shell_executable() {
    if (const char* exe = std::getenv("ZQ_SHELL_EXE")) return exe;
    if (const char* bin = std::getenv("ZQ_BIN_DIR")) return fs::path(bin) / "morvessa";
    return "morvessa";
}

struct Outcome {
    bool exited = false;  // false: still running at the deadline and killed
    int code = -1;
    std::string out;
    std::string err;
};

class ShellRun : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(data_home());
        ASSERT_TRUE(fs::exists(shell_executable()))
            << "no shell executable at " << shell_executable();
    }
    void TearDown() override {
        // The shell may have spawned its daemon before it stopped at the missing display.
        zq_e2e::stop_everything_of_home(home_);
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        zq_e2e::keep_logs_for_scan(home_, std::string("ShellRun.") + test->name());
        // The temporary folder itself goes with the fixture.
    }

    fs::path data_home() const { return home_ / "data"; }
    fs::path root() const { return data_home() / "app.morvessa.desktop"; }
    fs::path logs() const { return root() / "logs"; }

    // Starts the shell with a clean environment plus `extra`, waits up to `deadline` for it to end.
    Outcome run(const std::map<std::string, std::string>& extra,
                std::chrono::milliseconds deadline = 30s) {
        std::map<std::string, std::string> env = {
            {"HOME", home_.string()},
            {"XDG_DATA_HOME", data_home().string()},
            {"XDG_CONFIG_HOME", (home_ / "config").string()},
            {"XDG_CACHE_HOME", (home_ / "cache").string()},
            {"XDG_RUNTIME_DIR", home_.string()},
            {"PATH", "/usr/bin:/bin"},
            {"ZQ_DISABLE_SINGLE_INSTANCE", "1"},
        };
        if (const char* run = std::getenv("ZQ_TEST_RUN_DIR")) env["ZQ_TEST_RUN_DIR"] = run;
        for (const auto& [k, v] : extra) env[k] = v;
        std::vector<std::string> env_text;
        env_text.reserve(env.size());
        for (const auto& [k, v] : env) env_text.push_back(std::string(k).append("=").append(v));
        std::vector<char*> envp;
        envp.reserve(env_text.size() + 1);
        for (auto& e : env_text) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string exe = shell_executable().string();
        const fs::path out_path = home_ / "stdout.txt";
        const fs::path err_path = home_ / "stderr.txt";

        pid_t pid = ::fork();
        if (pid == 0) {
            int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(err, 2);
            int null = ::open("/dev/null", O_RDONLY);
            ::dup2(null, 0);
            char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
            ::execve(exe.c_str(), argv, envp.data());
            ::_exit(127);
        }
        Outcome outcome;
        // Wait on a pidfd so the deadline needs no polling loop.
        int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        bool ended = true;
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            ended = ::poll(&p, 1, static_cast<int>(deadline.count())) == 1;
            ::close(pidfd);
        }
        if (!ended) ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        outcome.exited = ended;
        if (WIFEXITED(status)) outcome.code = WEXITSTATUS(status);
        outcome.out = read_text(out_path);
        outcome.err = read_text(err_path);
        return outcome;
    }

    std::vector<fs::path> log_files() const {
        std::vector<fs::path> files;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(home_, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (it->path().filename().string().find(".json.") != std::string::npos)
                files.push_back(it->path());
        }
        return files;
    }

    // The first JSON line of today's GUI log file.
    boost::json::object first_log_line(const std::string& date_before) const {
        auto file = logs() / ("morvessa-gui.json." + date_before);
        if (!fs::exists(file)) file = logs() / ("morvessa-gui.json." + utc_date_now());
        std::istringstream in(read_text(file));
        std::string line;
        std::getline(in, line);
        EXPECT_FALSE(line.empty()) << "no line in " << file;
        if (line.empty()) return {};
        return boost::json::parse(line).as_object();
    }

    zq_testing::TempFolder home_folder_{"zq-e2e"};
    fs::path home_ = home_folder_.path();
};

std::vector<std::string> keys_of(const boost::json::object& object) {
    std::vector<std::string> keys;
    for (const auto& member : object) keys.emplace_back(member.key());
    return keys;
}

TEST_F(ShellRun, FreshDataFolderGetsAnIdentifierAndAJsonLog) {
    const auto date = utc_date_now();
    auto outcome = run({});
    ASSERT_TRUE(outcome.exited) << "the shell was still running; stderr: " << outcome.err;

    const auto id = read_text(root() / "device_id.txt");
    EXPECT_TRUE(std::regex_match(
        id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << id;
    EXPECT_FALSE(fs::exists(root() / "device_id.txt.tmp"));

    auto first = first_log_line(date);
    EXPECT_EQ(keys_of(first),
              (std::vector<std::string>{"timestamp", "level", "target", "message", "profile"}));
    EXPECT_EQ(first["message"], "Tracing initialized with dual output");
    EXPECT_EQ(first["level"], "INFO");
    EXPECT_EQ(first["target"], "zq_observability::init");
    EXPECT_TRUE(first["timestamp"].as_string().ends_with("Z"));
    EXPECT_NE(outcome.out.find("Tracing initialized with dual output"), std::string::npos)
        << outcome.out;
}

TEST_F(ShellRun, CliProfileKeepsTheConsoleQuietButNotTheFile) {
    const auto date = utc_date_now();
    auto outcome = run({{"ZQ_LOG_PROFILE", "cli"}});
    ASSERT_TRUE(outcome.exited) << "the shell was still running; stderr: " << outcome.err;
    EXPECT_EQ(outcome.out.find("Tracing initialized"), std::string::npos) << outcome.out;
    auto first = first_log_line(date);
    EXPECT_EQ(first["profile"], "cli");
}

TEST_F(ShellRun, InvalidProfileEndsStartUpWithoutAnyLog) {
    auto outcome = run({{"ZQ_PROFILE", "a b"}});
    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_NE(outcome.err.find("unable to resolve app log directory"), std::string::npos)
        << outcome.err;
    EXPECT_TRUE(log_files().empty());
    EXPECT_EQ(outcome.out, "");
}

TEST_F(ShellRun, MalformedIdentifierEndsStartUpBeforeAnyWindow) {
    fs::create_directories(root());
    std::ofstream(root() / "device_id.txt") << "not-a-uuid\n";
    // A display that cannot exist: reaching the window step would fail differently.
    auto outcome = run({{"DISPLAY", ":9999"}});
    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_NE(
        outcome.err.find("invalid device_id UUID in file: " + (root() / "device_id.txt").string()),
        std::string::npos)
        << outcome.err;
    EXPECT_EQ(read_text(root() / "device_id.txt"), "not-a-uuid\n") << "the file is left alone";
}

}  // namespace
