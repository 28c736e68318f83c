#include "cleanup.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/json.hpp>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string_view>
#include <thread>

#include "session.hpp"

namespace zq_e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool same_executable(const fs::path& running, const fs::path& built) {
    if (running.empty()) return false;
    std::error_code ec;
    auto expected = fs::weakly_canonical(built, ec);
    return !ec && running == expected;
}

std::vector<pid_t> all_pids() {
    std::vector<pid_t> pids;
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        pids.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return pids;
}

bool has_environment_entry(pid_t pid, const std::string& entry) {
    const auto text = read_all("/proc/" + std::to_string(pid) + "/environ");
    std::size_t at = 0;
    while (at < text.size()) {
        auto end = text.find('\0', at);
        if (end == std::string::npos) end = text.size();
        if (text.compare(at, end - at, entry) == 0) return true;
        at = end + 1;
    }
    return false;
}

// Signals, waits until gone, and kills what did not go within `grace`.
void stop_and_wait(const std::vector<std::pair<pid_t, int>>& targets,
                   std::chrono::milliseconds grace) {
    for (auto [pid, sig] : targets) ::kill(pid, sig);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    for (auto [pid, sig] : targets) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (wait_until_gone(pid, std::max(left, 0ms))) continue;
        // A note on stderr; if even that fails, the kill below goes ahead all the same.
        (void)std::fprintf(stderr, "[cleanup] pid %d did not end after signal %d; killing it\n",
                           pid, sig);
        ::kill(pid, SIGKILL);
        wait_until_gone(pid, 5s);
    }
}

}  // namespace

std::string test_label() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string label =
        info ? std::string(info->test_suite_name()) + "." + info->name() : "no-test";
    for (auto& c : label)
        if (c == '/' || c == ' ') c = '_';
    return label;
}

fs::path stand_in_daemon() {
    return bin_dir() / "dezuvov";
}

bool process_alive(pid_t pid) {
    if (pid <= 0) return false;
    if (::kill(pid, 0) != 0 && errno != EPERM) return false;
    const auto stat = read_all("/proc/" + std::to_string(pid) + "/stat");
    const auto paren = stat.rfind(')');
    if (paren == std::string::npos || paren + 2 >= stat.size()) return false;  // gone meanwhile
    const char state = stat[paren + 2];
    return state != 'Z' && state != 'X';
}

fs::path process_executable(pid_t pid) {
    std::error_code ec;
    auto target = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    if (ec) return {};
    auto text = target.string();
    constexpr std::string_view deleted = " (deleted)";
    if (text.ends_with(deleted)) text.resize(text.size() - deleted.size());
    return text;
}

bool wait_until_gone(pid_t pid, std::chrono::milliseconds timeout) {
    return eventually([&] { return !process_alive(pid); }, timeout);
}

std::optional<pid_t> stop_recorded_daemon(const fs::path& data_root,
                                          std::chrono::milliseconds grace) {
    const auto text = read_all(data_root / ".daemon-pid");
    if (text.empty()) return std::nullopt;
    long long recorded = 0;
    boost::system::error_code ec;
    auto value = boost::json::parse(text, ec);
    if (!ec && value.is_object()) {
        const auto* pid = value.as_object().if_contains("pid");
        if (!pid || !pid->is_number()) return std::nullopt;
        recorded = pid->to_number<long long>(ec);
        if (ec) return std::nullopt;
    } else if (!ec && value.is_number()) {  // the legacy record: a bare number
        recorded = value.to_number<long long>(ec);
        if (ec) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (recorded <= 1 || recorded > INT32_MAX) return std::nullopt;
    const auto pid = static_cast<pid_t>(recorded);
    if (pid == ::getpid() || !process_alive(pid)) return std::nullopt;
    // As the shell's own stop function: never a process that is not the daemon.
    if (!same_executable(process_executable(pid), stand_in_daemon())) return std::nullopt;
    stop_and_wait({{pid, SIGTERM}}, grace);
    return pid;
}

std::vector<pid_t> stop_processes_of_home(const fs::path& home, std::chrono::milliseconds grace) {
    const auto entry = "HOME=" + home.string();
    auto running = [&](const fs::path& built) {
        std::vector<std::pair<pid_t, int>> found;
        for (pid_t pid : all_pids()) {
            if (pid == ::getpid() || !process_alive(pid)) continue;
            if (same_executable(process_executable(pid), built) &&
                has_environment_entry(pid, entry))
                found.emplace_back(pid, 0);
        }
        return found;
    };
    std::vector<pid_t> stopped;
    // Shells first, by Ctrl-C: their full quit stops the daemons they spawned, as a user's would.
    // The shipped program and the updater tests' build of it, which asks a stand-in release server.
    auto shells = running(bin_dir() / "morvessa");
    const auto test_builds = running(bin_dir() / "zq-updater-program");
    shells.insert(shells.end(), test_builds.begin(), test_builds.end());
    for (auto& [pid, sig] : shells) sig = SIGINT;
    stop_and_wait(shells, grace);
    auto daemons = running(stand_in_daemon());
    for (auto& [pid, sig] : daemons) sig = SIGTERM;
    stop_and_wait(daemons, grace);
    stopped.reserve(shells.size() + daemons.size());
    for (auto [pid, sig] : shells) stopped.push_back(pid);
    for (auto [pid, sig] : daemons) stopped.push_back(pid);
    return stopped;
}

void stop_everything_of_home(const fs::path& home) {
    // Shells first: a shell that quits stops its own daemon, and one that still ran could spawn
    // another after its record was read.
    stop_processes_of_home(home);
    std::error_code ec;
    for (fs::recursive_directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec)) {
        if (it.depth() > 3) it.disable_recursion_pending();
        if (it->is_directory(ec) &&
            it->path().filename().string().starts_with("app.morvessa.desktop"))
            stop_recorded_daemon(it->path());
    }
    stop_processes_of_home(home);
}

std::optional<fs::path> test_run_dir() {
    const char* dir = std::getenv("ZQ_TEST_RUN_DIR");
    if (!dir || !*dir) return std::nullopt;
    return fs::path(dir);
}

void keep_logs_for_scan(const fs::path& folder, const std::string& label) {
    const auto run = test_run_dir();
    if (!run) return;
    static std::atomic<int> counter{0};
    const auto target =
        *run / "logs" /
        (label + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    for (fs::recursive_directory_iterator
             it(folder, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const auto& path = it->path();
        const auto name = path.filename().string();
        const bool log = path.parent_path().filename() == "logs" ||
                         name.find(".json.") != std::string::npos || path.extension() == ".log" ||
                         path.extension() == ".txt";
        if (!log) continue;
        auto destination = target / fs::relative(path, folder, ec);
        fs::create_directories(destination.parent_path(), ec);
        fs::copy_file(path, destination, fs::copy_options::overwrite_existing, ec);
    }
}

std::string marker(const std::string& name) {
    std::ifstream in(ZQ_SECRET_MARKERS_FILE);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string key;
        std::string text;
        fields >> key >> text;
        if (key == name) return text;
    }
    return {};
}

namespace {

struct Tracked {
    std::mutex mutex;
    std::map<pid_t, bool> processes;  // pid -> stops by Ctrl-C
    std::vector<fs::path> homes;
};

Tracked& tracked() {
    static auto* instance = new Tracked();  // outlives every static that uses it
    return *instance;
}

// Runs over a test's deadline: stops what the test started, keeps its logs, ends the program.
[[noreturn]] void stop_everything_and_exit(long seconds) {
    // The program ends below whatever happens to this note.
    (void)std::fprintf(stderr,
                       "[cleanup] %s ran over its deadline of %ld s; stopping what it started\n",
                       test_label().c_str(), seconds);
    std::map<pid_t, bool> processes;
    std::vector<fs::path> homes;
    {
        std::lock_guard lock(tracked().mutex);
        processes = tracked().processes;
        homes = tracked().homes;
    }
    std::vector<std::pair<pid_t, int>> targets;
    targets.reserve(processes.size());
    for (auto [pid, shell] : processes) targets.emplace_back(pid, shell ? SIGINT : SIGTERM);
    stop_and_wait(targets, 20s);
    for (auto [pid, shell] : processes) ::kill(-pid, SIGKILL);  // helpers left in its group
    for (const auto& home : homes) {
        stop_everything_of_home(home);
        keep_logs_for_scan(home, test_label() + "-timed-out");
        std::error_code ec;
        fs::remove_all(home, ec);
    }
    (void)std::fflush(nullptr);  // nothing is left to report a failure to
    std::_Exit(1);
}

class Watchdog : public ::testing::EmptyTestEventListener {
  public:
    Watchdog() {
        const char* text = std::getenv("ZQ_E2E_TEST_DEADLINE_SECS");
        const std::string_view number = text ? text : "";
        long seconds = 0;
        const auto parsed = std::from_chars(number.data(), number.data() + number.size(), seconds);
        // Unset, not a number or not positive: the default deadline.
        configured_ = parsed.ec == std::errc{} && seconds > 0 ? seconds : 240;
    }
    void OnTestStart(const ::testing::TestInfo&) override {
        std::lock_guard lock(mutex_);
        ++generation_;
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        armed_ = true;
        seconds_ = configured_;
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds_);
        cv_.notify_all();
    }
    void move_deadline(std::chrono::seconds from_now) {
        std::lock_guard lock(mutex_);
        ++generation_;
        seconds_ = static_cast<long>(from_now.count());
        deadline_ = std::chrono::steady_clock::now() + from_now;
        cv_.notify_all();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::lock_guard lock(mutex_);
        armed_ = false;
        cv_.notify_all();
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            cv_.notify_all();
        }
        if (thread_.joinable()) thread_.join();
    }

  private:
    void run() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (!armed_) {
                cv_.wait(lock);
                continue;
            }
            const auto generation = generation_;
            if (cv_.wait_until(lock, deadline_,
                               [&] { return stopping_ || !armed_ || generation_ != generation; }))
                continue;
            const long seconds = seconds_;
            lock.unlock();
            stop_everything_and_exit(seconds);
        }
    }

    long configured_ = 240;
    long seconds_ = 240;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::thread thread_;
    bool armed_ = false;
    bool stopping_ = false;
    unsigned long generation_ = 0;
    std::chrono::steady_clock::time_point deadline_;
};

// Installed in every whole-program test program that links this support library.
Watchdog* const watchdog = [] {
    auto* installed = new Watchdog();
    ::testing::UnitTest::GetInstance()->listeners().Append(installed);  // gtest owns it
    return installed;
}();

}  // namespace

void set_test_deadline(std::chrono::seconds from_now) {
    watchdog->move_deadline(from_now);
}

void track_process(pid_t pid, bool shell_like) {
    if (pid <= 0) return;
    std::lock_guard lock(tracked().mutex);
    tracked().processes[pid] = shell_like;
}

void untrack_process(pid_t pid) {
    std::lock_guard lock(tracked().mutex);
    tracked().processes.erase(pid);
}

void track_home(const fs::path& home) {
    std::lock_guard lock(tracked().mutex);
    tracked().homes.push_back(home);
}

void untrack_home(const fs::path& home) {
    std::lock_guard lock(tracked().mutex);
    std::erase(tracked().homes, home);
}

}  // namespace zq_e2e
