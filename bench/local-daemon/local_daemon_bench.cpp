// The stand-in as the local daemon of `make run`, with 10,000 stored entries:
//
//   bench-local-daemon [runs]      (ZQ_BIN_DIR defaults to ./bin for the whole-program figure)
//
//  - start of the process → its "listening" line (history loaded, serving), median of runs;
//  - a browse (GET /search/query, first 50) and a keyword search (one word that matches one entry
//    of 10,000) at the stand-in, median of 50 requests each;
//  - under Xvfb with the real program: a copy in a GTK application → the entry on top of the main
//    window's history, median of runs. Skipped when Xvfb or WebKitWebDriver is missing.
#include <algorithm>
#include <boost/json.hpp>
#include <chrono>
#include <cstdlib>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>
#include <zq_testing/temp_folder.hpp>

#include "session.hpp"
#include "shell_page.hpp"
#include "timing.hpp"

namespace {

using fake_daemon::testing::FakeDaemonProcess;
using Clock = std::chrono::steady_clock;
using zq_bench::median;
using zq_bench::ms_since;
namespace json = boost::json;
namespace fs = std::filesystem;

constexpr int kEntries = 10'000;

std::unique_ptr<FakeDaemonProcess> start(const fs::path& home) {
    auto daemon = FakeDaemonProcess::start({.env = {{"ZQ_FAKE_DAEMON_LOCAL", "1"}}, .home = home});
    if (!daemon) {
        std::cerr << "cannot start the stand-in: " << daemon.error() << "\n";
        std::exit(1);
    }
    return std::move(*daemon);
}

std::vector<std::pair<std::string, std::string>> session(const FakeDaemonProcess& daemon) {
    auto reply = daemon.request("POST", "/auth/connect", R"({"clientType":"gui","pid":1})",
                                {{"Authorization", "Bearer " + daemon.token()}});
    if (!reply) std::exit(1);
    return {{"Authorization",
             "Session " +
                 std::string(json::parse(reply->body).at("data").at("sessionToken").as_string())}};
}

double timed_get(const FakeDaemonProcess& daemon, const std::string& target,
                 const std::vector<std::pair<std::string, std::string>>& auth, int times) {
    std::vector<double> samples;
    for (int i = 0; i < times; ++i) {
        auto begin = Clock::now();
        auto reply = daemon.request("GET", target, {}, auth);
        samples.push_back(ms_since(begin));
        if (!reply || reply->status != 200) {
            std::cerr << "GET " << target << " failed\n";
            std::exit(1);
        }
    }
    return median(samples);
}

// Copy → entry on top of the main window, in the real program on a home that holds the store.
void whole_program(const zq_e2e::Home& home, int runs) {
    if (auto why = zq_e2e::ShellPage::missing(); !why.empty()) {
        std::cout << "copy -> main window: skipped (" << why << ")\n";
        return;
    }
    zq_e2e::Xvfb x;
    if (!x.ok()) return;
    std::string error;
    auto shell =
        zq_e2e::ShellPage::launch(home, x.display(), error, {{"ZQ_FAKE_DAEMON_LOCAL", "1"}});
    if (!shell) {
        std::cout << "copy -> main window: skipped (" << error << ")\n";
        return;
    }
    auto top = [&] {
        auto value = shell->driver().execute(
            "const c = document.querySelector('[data-testid=\"history-card\"]');"
            "return c ? c.innerText : '';");
        return value && value->is_string() ? std::string(value->as_string()) : std::string();
    };
    // The page has its history on screen before the first copy.
    zq_e2e::eventually([&] { return !top().empty(); }, std::chrono::seconds(60));
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        const std::string text = "benchmark copy " + std::to_string(i);
        auto env = home.env(x.display());
        env["NO_AT_BRIDGE"] = "1";
        auto begin = Clock::now();
        zq_e2e::Process copy(ZQ_COPY_SOURCE_PATH, {"text", text}, env,
                             home.path() / ("bench-copy-" + std::to_string(i) + ".txt"));
        if (!zq_e2e::eventually([&] { return top().find(text) != std::string::npos; },
                                std::chrono::seconds(30))) {
            std::cout << "copy -> main window: the copy never showed\n";
            return;
        }
        samples.push_back(ms_since(begin));
    }
    shell->quit();
    std::cout << "copy -> main window (GTK copy start to the top card, " << runs
              << " runs): median " << median(samples) << " ms, worst "
              << *std::max_element(samples.begin(), samples.end()) << " ms\n";
}

}  // namespace

int main(int argc, char** argv) {
    const int runs =
        argc > 1 ? std::max(1, static_cast<int>(std::strtol(argv[1], nullptr, 10))) : 5;
    zq_e2e::Home home;

    {
        auto daemon = start(home.path());
        // The figures are for a history of kEntries: the default retention policy would keep
        // 1,000 of them.
        auto kept =
            daemon->request("PUT", "/settings",
                            R"({"retentionPolicy":{"enabled":false,"rules":[],"skipPinned":true,)"
                            R"("evaluation":"anyMatch"}})",
                            session(*daemon));
        if (!kept || kept->status != 200) return 1;
        auto begin = Clock::now();
        auto seeded = daemon->control("POST", "/__control/clipboard/seed",
                                      "{\"count\":" + std::to_string(kEntries) + "}");
        if (!seeded || seeded->status != 200) return 1;
        std::cout << "storing " << kEntries << " entries (one commit each): " << ms_since(begin)
                  << " ms\n";
        if (!daemon->terminate()) return 1;
    }
    std::cout << "history file: " << fs::file_size(home.data_root() / "history.sqlite3") / 1024
              << " KiB\n";

    std::vector<double> starts;
    std::unique_ptr<FakeDaemonProcess> daemon;
    for (int i = 0; i < runs; ++i) {
        daemon.reset();
        auto begin = Clock::now();
        daemon = start(home.path());
        starts.push_back(ms_since(begin));
    }
    std::cout << "start to serving with " << kEntries << " entries (" << runs << " runs): median "
              << median(starts) << " ms\n";

    auto auth = session(*daemon);
    std::cout << "browse, first 50 (GET /search/query): median "
              << timed_get(*daemon, "/search/query?query=&limit=50&offset=0", auth, 50) << " ms\n";
    std::cout << "keyword search over " << kEntries << " (GET /search/query?query=9999): median "
              << timed_get(*daemon, "/search/query?query=9999&limit=50&offset=0", auth, 50)
              << " ms\n";
    if (!daemon->terminate()) return 1;
    daemon.reset();

    whole_program(home, runs);
    return 0;
}
