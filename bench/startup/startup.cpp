// Start-up and memory of the real shell under Xvfb, with the stand-in daemon running.
//
//   bench-startup [runs]      (ZQ_BIN_DIR defaults to ./bin)
//
// Prints, over the runs: process start to the main window revealed (log line), and after the
// shell has idled, the resident (RSS) and proportional (PSS) memory of the shell together with
// its WebKit helper processes.
#include <dirent.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "session.hpp"

using namespace zq_e2e;
namespace fs = std::filesystem;

namespace {

std::vector<pid_t> children_of(pid_t parent) {
    std::vector<pid_t> out;
    for (auto& entry : fs::directory_iterator("/proc")) {
        const auto name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("PPid:", 0) == 0 && std::stoi(line.substr(5)) == parent)
                out.push_back(std::stoi(name));
    }
    return out;
}

// kB of Rss and Pss from smaps_rollup.
std::pair<long, long> memory_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    long rss = 0, pss = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string key;
        long value = 0;
        fields >> key >> value;
        if (key == "Rss:") rss = value;
        if (key == "Pss:") pss = value;
    }
    return {rss, pss};
}

template <class T>
void report(const std::string& what, std::vector<T> values, const std::string& unit) {
    std::sort(values.begin(), values.end());
    std::cout << what << ": min " << values.front() << unit << ", median "
              << values[values.size() / 2] << unit << ", max " << values.back() << unit << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    Xvfb x;
    if (!x.ok()) {
        std::cerr << "Xvfb could not be started\n";
        return 1;
    }
    std::vector<long> startup_ms, rss_mb, pss_mb;
    for (int run = 0; run < runs; ++run) {
        Home home;
        auto env = home.env(x.display());
        Process daemon(bin_dir() / "dezuvov", {}, env, home.path() / "daemon.txt");
        eventually([&] { return fs::exists(home.data_root() / "daemon.conn"); }, 10s);

        const auto started = std::chrono::steady_clock::now();
        Process shell(bin_dir() / "morvessa", {}, env, home.path() / "shell.txt");
        const bool revealed = eventually(
            [&] {
                for (const auto& line : home.log_lines())
                    if (line.find("\"message\":\"Main window revealed") != std::string::npos)
                        return true;
                return false;
            },
            60s);
        if (!revealed) {
            std::cerr << "run " << run << ": the main window was not revealed\n";
            return 1;
        }
        startup_ms.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - started)
                                 .count());
        std::this_thread::sleep_for(5s);  // idle
        long rss = 0, pss = 0;
        std::vector<pid_t> pids{shell.pid()};
        for (size_t i = 0; i < pids.size(); ++i)
            for (pid_t child : children_of(pids[i])) pids.push_back(child);
        for (pid_t pid : pids) {
            auto [r, p] = memory_of(pid);
            rss += r;
            pss += p;
        }
        rss_mb.push_back(rss / 1024);
        pss_mb.push_back(pss / 1024);
        shell.signal(SIGINT);
        shell.wait(20s);
        daemon.signal(SIGTERM);
        daemon.wait(10s);
    }
    std::cout << runs << " runs\n";
    report("start to main window revealed", startup_ms, " ms");
    report("idle RSS (shell + WebKit processes)", rss_mb, " MB");
    report("idle PSS (shell + WebKit processes)", pss_mb, " MB");
    return 0;
}
