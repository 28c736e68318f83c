// The local daemon of `make run` while wrong passphrases pour in (POST
// /encryption/unlock-with-passphrase; each check is a scrypt derivation): 50 sessions each send
// one at once, while the shell's probe asks GET /health every 20 ms; then one session sends 8 at
// once.
//
//   bench-local-daemon-wrong-passphrases [dezuvov]   (the built bin/dezuvov by default; another
//                                                     build's program to compare with)
//
// Prints the attempts answered a second (50 over the time to the last answer), the probe's answer
// times meanwhile (p50, p90, p99, max), and when each of the one session's 8 answers came.
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <fake_daemon/testing/loopback_connection.hpp>
#include <iomanip>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "health_probe.hpp"
#include "local_daemon.hpp"
#include "timing.hpp"

namespace {

using fake_daemon::testing::LoopbackConnection;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kSessions = 50;
constexpr int kOneSessionsAttempts = 8;

[[noreturn]] void fail(const std::string& why) {
    std::cerr << "bench-local-daemon-wrong-passphrases: " << why << "\n";
    std::exit(1);
}

LoopbackConnection attempt(std::uint16_t port, const std::string& token) {
    LoopbackConnection connection(port);
    if (!connection.send_request("POST", "/encryption/unlock-with-passphrase",
                                 {{"Authorization", "Session " + token}},
                                 R"({"passphrase":"not the passphrase"})"))
        fail("cannot send an attempt");
    return connection;
}

// When each connection's answer arrived, in ms after `since`; every answer must be 401.
std::vector<double> answer_times(std::vector<LoopbackConnection>& connections,
                                 Clock::time_point since) {
    std::vector<double> at(connections.size(), -1);
    std::size_t done = 0;
    const auto deadline = Clock::now() + 300s;
    while (done < connections.size()) {
        if (Clock::now() > deadline) fail("attempts were not answered within 300 s");
        std::vector<pollfd> waiting;
        for (std::size_t i = 0; i < connections.size(); ++i)
            if (at[i] < 0) waiting.push_back({connections[i].fd(), POLLIN, 0});
        (void)::poll(waiting.data(), waiting.size(), 100);
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (at[i] >= 0) continue;
            if (auto answer = connections[i].take_answer()) {
                if (answer->status != 401)
                    fail("an attempt answered " + std::to_string(answer->status));
                at[i] = zq_bench::ms_since(since);
                ++done;
            } else if (connections[i].closed_by_peer()) {
                fail("an attempt's connection was closed without an answer");
            }
        }
    }
    return at;
}

}  // namespace

int main(int argc, char** argv) {
    auto started =
        zq_bench::start_local_daemon(argc > 1 ? std::optional<std::string>(argv[1]) : std::nullopt);
    if (!started) fail("cannot start the stand-in: " + started.error());
    auto& daemon = **started;
    std::vector<std::string> tokens;
    for (int i = 0; i <= kSessions; ++i) {
        auto token = daemon.open_session();
        if (!token) fail("cannot open a session");
        tokens.push_back(*token);
    }

    std::vector<double> probe_times;
    double seconds = 0;
    {
        zq_bench::HealthProbe probe(daemon.port(), 20ms);
        std::this_thread::sleep_for(200ms);  // a few probes before, for scale
        const auto sent = Clock::now();
        std::vector<LoopbackConnection> attempts;
        attempts.reserve(kSessions);
        for (int i = 0; i < kSessions; ++i)
            attempts.push_back(attempt(daemon.port(), tokens[static_cast<std::size_t>(i)]));
        const auto at = answer_times(attempts, sent);
        seconds = *std::max_element(at.begin(), at.end()) / 1000.0;
        probe_times = probe.stop();
    }
    std::cout << std::fixed << std::setprecision(2) << kSessions
              << " wrong passphrases from as many sessions, sent at once: the last answered after "
              << seconds << " s, " << std::setprecision(1) << kSessions / seconds
              << " attempts a second\n";
    zq_bench::print_answer_times("GET /health meanwhile", probe_times);

    const auto sent = Clock::now();
    std::vector<LoopbackConnection> attempts;
    attempts.reserve(kOneSessionsAttempts);
    for (int i = 0; i < kOneSessionsAttempts; ++i)
        attempts.push_back(attempt(daemon.port(), tokens.back()));
    auto at = answer_times(attempts, sent);
    std::sort(at.begin(), at.end());
    std::cout << kOneSessionsAttempts
              << " wrong passphrases from one session, sent at once, answered after:";
    for (double ms : at) std::cout << " " << std::setprecision(2) << ms / 1000.0 << " s";
    std::cout << "\n";
    (void)daemon.terminate();
    return 0;
}
