// The local daemon of `make run` while one session holds as many connections as the stand-in is
// bounded to under the usual limit of 1,024 descriptors (960): first 960 WebSockets, then, in a
// new stand-in, 960 kept-alive connections that each had one request answered.
//
//   bench-local-daemon-held-connections [dezuvov]   (the built bin/dezuvov by default; another
//                                                    build's program to compare with)
//
// Prints, for each, how many of the session's connections stay open and how many were refused,
// and a newcomer's times on new connections: to the answer of GET /health, of POST /auth/connect,
// and of a first request with that session ("none" when there was none within 30 s).
#include <sys/resource.h>

#include <boost/json.hpp>
#include <chrono>
#include <cstdlib>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <fake_daemon/testing/loopback_connection.hpp>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "local_daemon.hpp"
#include "timing.hpp"

namespace {

using fake_daemon::testing::HttpAnswer;
using fake_daemon::testing::LoopbackConnection;
using Clock = std::chrono::steady_clock;
namespace json = boost::json;
using namespace std::chrono_literals;
using Headers = std::vector<std::pair<std::string, std::string>>;

constexpr int kHeld = 960;

[[noreturn]] void fail(const std::string& why) {
    std::cerr << "bench-local-daemon-held-connections: " << why << "\n";
    std::exit(1);
}

struct Timed {
    std::optional<HttpAnswer> answer;
    double ms = 0;
};

Timed ask(std::uint16_t port, const std::string& method, const std::string& target,
          const Headers& headers, const std::string& body = {}) {
    const auto began = Clock::now();
    LoopbackConnection connection(port);
    Timed out;
    if (connection.send_request(method, target, headers, body)) out.answer = connection.answer(30s);
    out.ms = zq_bench::ms_since(began);
    return out;
}

std::string shown(const Timed& timed) {
    if (!timed.answer) return "none";
    std::ostringstream out;
    out << std::fixed << std::setprecision(1) << timed.ms << " ms (" << timed.answer->status << ")";
    return out.str();
}

void run(const std::optional<std::string>& executable, bool websockets) {
    auto started = zq_bench::start_local_daemon(executable, {.descriptor_limit = 1024});
    if (!started) fail("cannot start the stand-in: " + started.error());
    auto& daemon = **started;
    auto token = daemon.open_session();
    if (!token) fail("cannot open a session");
    const Headers session{{"Authorization", "Session " + *token}};

    std::vector<LoopbackConnection> held;
    int refused = 0;
    for (int i = 0; i < kHeld; ++i) {
        LoopbackConnection connection(daemon.port());
        bool sent = false;
        if (websockets)
            sent = connection.send_request("GET", "/ws?auth=Session%20" + *token,
                                           {{"Upgrade", "websocket"},
                                            {"Connection", "Upgrade"},
                                            {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="},
                                            {"Sec-WebSocket-Version", "13"}});
        else
            sent = connection.send_request("GET", "/settings", session);
        auto answer = sent ? connection.answer(5s) : std::nullopt;
        const unsigned wanted = websockets ? 101 : 200;
        if (answer && answer->status == wanted)
            held.push_back(std::move(connection));
        else
            ++refused;
    }
    int open = 0;
    for (auto& connection : held) open += connection.closed_by_peer() ? 0 : 1;

    auto health = ask(daemon.port(), "GET", "/health", {});
    auto exchange =
        ask(daemon.port(), "POST", "/auth/connect", {{"Authorization", "Bearer " + daemon.token()}},
            R"({"clientType":"gui","pid":1})");
    Timed first;
    if (exchange.answer && exchange.answer->status == 200) {
        const std::string fresh(
            json::parse(exchange.answer->body).at("data").at("sessionToken").as_string());
        first = ask(daemon.port(), "GET", "/settings", {{"Authorization", "Session " + fresh}});
    }
    std::cout << (websockets ? "960 WebSockets" : "960 kept-alive connections")
              << " of one session: " << open << " open, " << refused << " refused\n"
              << "  newcomer: GET /health " << shown(health) << ", POST /auth/connect "
              << shown(exchange) << ", first request with its session " << shown(first) << "\n";
    (void)daemon.terminate();
}

}  // namespace

int main(int argc, char** argv) {
    rlimit own{};
    if (::getrlimit(RLIMIT_NOFILE, &own) != 0) fail("cannot read the descriptor limit");
    own.rlim_cur = own.rlim_max == RLIM_INFINITY ? 4096 : std::min<rlim_t>(own.rlim_max, 4096);
    if (own.rlim_cur < 2 * static_cast<rlim_t>(kHeld) || ::setrlimit(RLIMIT_NOFILE, &own) != 0)
        fail("this process may not open " + std::to_string(2 * kHeld) + " descriptors");
    std::optional<std::string> executable;
    if (argc > 1) executable = argv[1];
    run(executable, true);
    run(executable, false);
    return 0;
}
