// The local daemon of `make run` while another client of the user's exchanges session tokens in
// a loop: 5,000 POST /auth/connect, each on a new connection, one after another as fast as they
// are answered, while the shell's session is read every 2 s and its probe asks GET /health every
// 50 ms.
//
//   bench-local-daemon-session-exchanges [dezuvov]   (the built bin/dezuvov by default; another
//                                                     build's program to compare with)
//
// Prints the exchanges answered a second, how many of the shell's reads were answered (and the
// one after the last exchange), and the probe's answer times meanwhile (p50, p90, p99, max).
#include <boost/json.hpp>
#include <chrono>
#include <cstdlib>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <fake_daemon/testing/loopback_connection.hpp>
#include <iomanip>
#include <iostream>
#include <optional>
#include <string>

#include "health_probe.hpp"
#include "local_daemon.hpp"
#include "timing.hpp"

namespace {

using fake_daemon::testing::LoopbackConnection;
using Clock = std::chrono::steady_clock;
namespace json = boost::json;
using namespace std::chrono_literals;

constexpr int kExchanges = 5'000;

[[noreturn]] void fail(const std::string& why) {
    std::cerr << "bench-local-daemon-session-exchanges: " << why << "\n";
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    auto started =
        zq_bench::start_local_daemon(argc > 1 ? std::optional<std::string>(argv[1]) : std::nullopt);
    if (!started) fail("cannot start the stand-in: " + started.error());
    auto& daemon = **started;
    const std::vector<std::pair<std::string, std::string>> bearer{
        {"Authorization", "Bearer " + daemon.token()}};
    auto shell_token = daemon.open_session();
    if (!shell_token) fail("cannot open the shell's session");
    auto read_as_shell = [&] {
        LoopbackConnection connection(daemon.port());
        connection.send_request("GET", "/settings", {{"Authorization", "Session " + *shell_token}});
        auto answer = connection.answer(30s);
        return answer && answer->status == 200;
    };
    if (!read_as_shell()) fail("the shell's session does not answer");

    zq_bench::HealthProbe probe(daemon.port(), 50ms);
    const auto began = Clock::now();
    auto last_read = began;
    int reads = 0;
    int answered = 0;
    for (int i = 0; i < kExchanges; ++i) {
        LoopbackConnection connection(daemon.port());
        if (!connection.send_request("POST", "/auth/connect", bearer,
                                     R"({"clientType":"gui","pid":7})"))
            fail("cannot send an exchange");
        auto answer = connection.answer(30s);
        if (!answer || answer->status != 200) fail("an exchange was not answered");
        if (Clock::now() - last_read >= 2s) {
            ++reads;
            answered += read_as_shell() ? 1 : 0;
            last_read = Clock::now();
        }
    }
    const double seconds = zq_bench::ms_since(began) / 1000.0;
    const auto times = probe.stop();
    const bool after = read_as_shell();

    std::cout << std::fixed << std::setprecision(0) << kExchanges << " exchanges in "
              << std::setprecision(2) << seconds << " s: " << std::setprecision(0)
              << kExchanges / seconds << " a second\n";
    std::cout << "the shell's session read every 2 s: " << answered << " of " << reads
              << " answered; after the last exchange: " << (after ? "answered" : "refused") << "\n";
    zq_bench::print_answer_times("GET /health meanwhile", times);
    (void)daemon.terminate();
    return 0;
}
