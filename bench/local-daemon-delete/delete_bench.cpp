// What a delete costs the local daemon of `make run`, measured at its HTTP interface:
//
//   bench-local-daemon-delete [dezuvov]    (the built bin/dezuvov by default; another build's
//                                           program to compare with)
//
//  - DELETE of one entry of about 1 KB, in a history of 1,000 entries: median of 100;
//  - DELETE of one entry of 1 MiB: median of 10;
//  - a new copy (POST of a 1 KB entry), for scale: median of 100;
//  - Clear all of the 1,000 entries: median of 5 rounds.
#include <algorithm>
#include <boost/json.hpp>
#include <chrono>
#include <cstdlib>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>
#include <zq_testing/temp_folder.hpp>

#include "timing.hpp"

namespace {

using fake_daemon::testing::FakeDaemonProcess;
using Clock = std::chrono::steady_clock;
using zq_bench::median;
using zq_bench::ms_since;
namespace json = boost::json;
namespace fs = std::filesystem;

using Headers = std::vector<std::pair<std::string, std::string>>;

[[noreturn]] void fail(const std::string& what) {
    std::cerr << what << "\n";
    std::exit(1);
}

Headers session(const FakeDaemonProcess& daemon) {
    auto reply = daemon.request("POST", "/auth/connect", R"({"clientType":"gui","pid":1})",
                                {{"Authorization", "Bearer " + daemon.token()}});
    if (!reply || reply->status != 200) fail("cannot open a session");
    return {{"Authorization",
             "Session " +
                 std::string(json::parse(reply->body).at("data").at("sessionToken").as_string())}};
}

std::string capture(const FakeDaemonProcess& daemon, const std::string& text) {
    auto reply = daemon.control("POST", "/__control/clipboard/capture",
                                json::serialize(json::object{{"text", text}}));
    if (!reply || reply->status != 200) fail("cannot add an entry");
    return std::string(json::parse(reply->body).at("id").as_string());
}

double timed(const FakeDaemonProcess& daemon, const std::string& method, const std::string& target,
             const Headers& auth) {
    auto begin = Clock::now();
    auto reply = daemon.request(method, target, {}, auth);
    auto took = ms_since(begin);
    if (!reply || reply->status != 200) fail(method + " " + target + " failed");
    return took;
}

std::string text_of(int i, std::size_t size) {
    std::string text = "entry " + std::to_string(i) + " ";
    while (text.size() < size) text += "some copied words ";
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<fs::path> executable;
    if (argc > 1) executable = argv[1];
    zq_testing::TempFolder home;
    auto started = FakeDaemonProcess::start(
        {.env = {{"ZQ_FAKE_DAEMON_LOCAL", "1"}}, .home = home.path(), .executable = executable});
    if (!started) fail("cannot start the stand-in: " + started.error());
    auto& daemon = **started;
    const auto auth = session(daemon);
    // The figures are for a history of 1,000 entries and more: no retention in between.
    if (auto reply = daemon.request("PUT", "/settings",
                                    R"({"retentionPolicy":{"enabled":false,"rules":[],)"
                                    R"("skipPinned":true,"evaluation":"anyMatch"}})",
                                    auth);
        !reply || reply->status != 200)
        fail("cannot turn retention off");

    auto fill = [&](int count) {
        std::vector<std::string> ids;
        ids.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) ids.push_back(capture(daemon, text_of(i, 1000)));
        return ids;
    };

    auto ids = fill(1000);
    std::vector<double> deletes;
    deletes.reserve(100);
    for (std::size_t i = 0; i < 100; ++i)
        deletes.push_back(timed(daemon, "DELETE", "/clipboard/entries/" + ids[i * 7], auth));

    std::vector<std::string> large;
    large.reserve(10);
    for (int i = 0; i < 10; ++i) large.push_back(capture(daemon, text_of(i, std::size_t{1} << 20)));
    std::vector<double> large_deletes;
    large_deletes.reserve(large.size());
    for (const auto& id : large)
        large_deletes.push_back(timed(daemon, "DELETE", "/clipboard/entries/" + id, auth));

    std::vector<double> adds;
    adds.reserve(100);
    for (int i = 0; i < 100; ++i) {
        auto begin = Clock::now();
        capture(daemon, text_of(5000 + i, 1000));
        adds.push_back(ms_since(begin));
    }

    std::vector<double> clears;
    for (int round = 0; round < 5; ++round) {
        timed(daemon, "POST", "/clipboard/entries/clear", auth);
        fill(1000);
        clears.push_back(timed(daemon, "POST", "/clipboard/entries/clear", auth));
    }

    std::cout << "program: " << (executable ? executable->string() : "built bin/dezuvov") << "\n"
              << "delete of a 1 KB entry among 1,000 (median of 100): " << median(deletes)
              << " ms\n"
              << "delete of a 1 MiB entry (median of 10): " << median(large_deletes) << " ms\n"
              << "a new 1 KB entry, for scale (median of 100): " << median(adds) << " ms\n"
              << "Clear all of 1,000 entries (median of 5): " << median(clears) << " ms\n";
    return 0;
}
