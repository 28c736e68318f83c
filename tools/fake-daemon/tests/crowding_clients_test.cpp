// The stand-in as the local daemon of a desktop serves every client of the user's, however one of
// them behaves: a client asking for session tokens in a loop does not push out the tokens in use,
// a client holding connections keeps at most its share of them, and wrong passphrases, each a
// costly check, are checked away from the loop that answers everyone else.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <boost/json.hpp>
#include <chrono>
#include <cstdint>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <fake_daemon/testing/loopback_connection.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <zq_testing/temp_folder.hpp>

#include "session_client.hpp"

namespace fake_daemon::testing {
namespace {

namespace json = boost::json;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Headers = std::vector<std::pair<std::string, std::string>>;

const std::map<std::string, std::string> kLocal{{"ZQ_FAKE_DAEMON_LOCAL", "1"}};

std::unique_ptr<FakeDaemonProcess> start_local(const zq_testing::TempFolder& home,
                                               std::optional<std::uint64_t> descriptors = {}) {
    auto started = FakeDaemonProcess::start(
        {.env = kLocal, .home = home.path(), .descriptor_limit = descriptors});
    EXPECT_TRUE(started) << (started ? "" : started.error());
    return started ? std::move(*started) : nullptr;
}

Headers session_header(const std::string& token) {
    return {{"Authorization", "Session " + token}};
}

// A session token, exchanged as the pages' shell does, and not yet used.
std::string new_token(const FakeDaemonProcess& daemon) {
    auto token = daemon.open_session();
    EXPECT_TRUE(token) << (token ? "" : token.error());
    return token ? *token : std::string();
}

// Opens a WebSocket with `token`; the connection, or nothing when it was not upgraded.
std::optional<LoopbackConnection> open_ws(std::uint16_t port, const std::string& token,
                                          unsigned* status = nullptr) {
    LoopbackConnection ws(port);
    if (!ws.send_request("GET", "/ws?auth=Session%20" + token,
                         {{"Upgrade", "websocket"},
                          {"Connection", "Upgrade"},
                          {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="},
                          {"Sec-WebSocket-Version", "13"}}))
        return std::nullopt;
    auto answer = ws.answer(30s);
    if (status) *status = answer ? answer->status : 0;
    if (!answer || answer->status != 101) return std::nullopt;
    return ws;
}

std::string code_of(const HttpAnswer& answer) {
    boost::system::error_code ec;
    auto body = json::parse(answer.body, ec);
    const auto* object = ec ? nullptr : body.if_object();
    const auto* code = object ? object->if_contains("code") : nullptr;
    return code && code->is_string() ? std::string(code->as_string()) : std::string();
}

// The newcomer a crowded daemon must still serve: the shell's probe, its session exchange and a
// request with the new session, each on a new connection and each within `limit`.
void expect_newcomer_served(const FakeDaemonProcess& daemon, std::chrono::milliseconds limit) {
    const auto began = Clock::now();
    LoopbackConnection probe(daemon.port());
    ASSERT_TRUE(probe.connected());
    ASSERT_TRUE(probe.send_request("GET", "/health"));
    auto health = probe.answer(limit);
    ASSERT_TRUE(health) << "no answer to /health";
    EXPECT_EQ(health->status, 200u);

    LoopbackConnection exchange(daemon.port());
    ASSERT_TRUE(exchange.connected());
    ASSERT_TRUE(exchange.send_request("POST", "/auth/connect",
                                      {{"Authorization", "Bearer " + daemon.token()}},
                                      R"({"clientType":"gui","pid":1})"));
    auto session = exchange.answer(limit);
    ASSERT_TRUE(session) << "no answer to /auth/connect";
    ASSERT_EQ(session->status, 200u) << session->body;
    const std::string token(json::parse(session->body).at("data").at("sessionToken").as_string());

    LoopbackConnection page(daemon.port());
    ASSERT_TRUE(page.connected());
    ASSERT_TRUE(page.send_request("GET", "/settings", session_header(token)));
    auto settings = page.answer(limit);
    ASSERT_TRUE(settings) << "no answer with the new session";
    EXPECT_EQ(settings->status, 200u);
    EXPECT_LT(Clock::now() - began, 3 * limit);
}

TEST(CrowdingClients, SessionsInUseOutlastAClientExchangingTokensInALoop) {
    zq_testing::TempFolder home;
    auto daemon = start_local(home);
    ASSERT_TRUE(daemon);
    const Headers bearer{{"Authorization", "Bearer " + daemon->token()}};
    auto exchange = [&] {
        auto reply =
            daemon->request("POST", "/auth/connect", R"({"clientType":"gui","pid":7})", bearer);
        EXPECT_TRUE(reply && reply->status == 200);
        return reply
                   ? std::string(json::parse(reply->body).at("data").at("sessionToken").as_string())
                   : std::string();
    };

    // The shell's session, read every 2 s, and a page's, whose WebSocket stays open.
    SessionClient shell(*daemon);
    const std::string page_token = new_token(*daemon);
    auto page_ws = open_ws(daemon->port(), page_token);
    ASSERT_TRUE(page_ws);

    EXPECT_EQ(shell.call("GET", "/settings").status, 200u);
    auto last_read = Clock::now();
    for (int i = 0; i < 5'000; ++i) {
        exchange();
        if (Clock::now() - last_read >= 2s) {
            EXPECT_EQ(shell.call("GET", "/settings").status, 200u) << "after " << i << " exchanges";
            last_read = Clock::now();
        }
    }
    EXPECT_EQ(shell.call("GET", "/settings").status, 200u) << "after 5,000 exchanges";
    EXPECT_EQ(daemon->request("GET", "/settings", "", session_header(page_token))->status, 200u);

    // A client that also uses each token once: the least recently used token goes, and a token
    // whose WebSocket is open counts as used now.
    const std::string used_once = new_token(*daemon);
    EXPECT_EQ(daemon->request("GET", "/settings", "", session_header(used_once))->status, 200u);
    for (int i = 0; i < 4'200; ++i) {
        auto token = exchange();
        auto used = daemon->request("GET", "/lifecycle/status", "", session_header(token));
        ASSERT_TRUE(used && used->status == 200);
    }
    EXPECT_EQ(daemon->request("GET", "/settings", "", session_header(used_once))->status, 401u)
        << "the least recently used token went";
    EXPECT_EQ(daemon->request("GET", "/settings", "", session_header(page_token))->status, 200u)
        << "a token whose WebSocket is open stays";
    auto info = daemon->control("GET", "/__control/info");
    ASSERT_TRUE(info);
    EXPECT_LE(json::parse(info->body).at("sessions").to_number<std::uint64_t>(), 4'096u);
    EXPECT_FALSE(page_ws->closed_by_peer());
}

TEST(CrowdingClients, OneClientHoldingConnectionsLeavesANewcomerItsProbeAndSession) {
    // 960 connections and more are held here; the stand-in gets the usual limit of 1,024
    // descriptors, which bounds it at 960 connections, 480 for one holder.
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max != RLIM_INFINITY && own.rlim_max < 2200)
        GTEST_SKIP() << "this process may open only " << own.rlim_max << " descriptors";
    own.rlim_cur = own.rlim_max == RLIM_INFINITY ? 4096 : std::min<rlim_t>(own.rlim_max, 4096);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);
    constexpr std::size_t kBound = 960;
    constexpr std::size_t kShare = kBound / 2;

    enum class Held { WebSockets, KeptAlive, TwoSessionsWebSockets };
    struct Case {
        const char* name;
        Held held;
    };
    for (const Case c :
         {Case{"960 WebSockets of one session", Held::WebSockets},
          Case{"960 kept-alive connections of one session", Held::KeptAlive},
          Case{"two sessions' WebSockets up to the bound", Held::TwoSessionsWebSockets}}) {
        SCOPED_TRACE(c.name);
        zq_testing::TempFolder home;
        auto daemon = start_local(home, 1024);
        ASSERT_TRUE(daemon);
        std::vector<std::string> tokens{new_token(*daemon)};
        if (c.held == Held::TwoSessionsWebSockets) tokens.push_back(new_token(*daemon));

        std::vector<LoopbackConnection> held;
        std::size_t refused = 0;
        for (std::size_t i = 0; i < kBound; ++i) {
            const auto& token = tokens[i % tokens.size()];
            if (c.held == Held::KeptAlive) {
                LoopbackConnection connection(daemon->port());
                ASSERT_TRUE(connection.connected()) << "connection " << i;
                ASSERT_TRUE(connection.send_request("GET", "/settings", session_header(token)));
                auto answer = connection.answer(30s);
                ASSERT_TRUE(answer) << "connection " << i;
                EXPECT_EQ(answer->status, 200u) << "connection " << i;
                held.push_back(std::move(connection));
                continue;
            }
            unsigned status = 0;
            auto ws = open_ws(daemon->port(), token, &status);
            if (ws) {
                held.push_back(std::move(*ws));
            } else {
                EXPECT_EQ(status, 429u) << "WebSocket " << i;
                ++refused;
            }
        }
        const auto open = static_cast<std::size_t>(
            std::ranges::count_if(held, [](auto& h) { return !h.closed_by_peer(); }));
        switch (c.held) {
            case Held::WebSockets:
                EXPECT_EQ(held.size(), kShare) << "WebSockets past the share are refused";
                EXPECT_EQ(refused, kBound - kShare);
                break;
            case Held::KeptAlive:
                EXPECT_LE(open, kShare) << "its oldest idle connections made way";
                break;
            case Held::TwoSessionsWebSockets:
                EXPECT_EQ(held.size(), kBound) << "each session within its share";
                break;
        }

        expect_newcomer_served(*daemon, 5s);
        // One more request of the holder's own: an idle connection of its own makes way for it,
        // and with none idle (all WebSockets) it is refused.
        EXPECT_EQ(daemon->request("GET", "/settings", "", session_header(tokens[0]))->status,
                  c.held == Held::WebSockets ? 429u : 200u);
    }
}

// Sends a passphrase on a connection of its own; the connection waits for the answer.
LoopbackConnection send_passphrase(const FakeDaemonProcess& daemon, const std::string& token,
                                   const std::string& passphrase) {
    LoopbackConnection connection(daemon.port());
    EXPECT_TRUE(connection.connected());
    EXPECT_TRUE(connection.send_request("POST", "/encryption/unlock-with-passphrase",
                                        session_header(token),
                                        json::serialize(json::object{{"passphrase", passphrase}})));
    return connection;
}

// Waits for every connection's answer; each one's answer and when it arrived.
struct Arrived {
    std::optional<HttpAnswer> answer;
    Clock::time_point at{};
};
std::vector<Arrived> answers_of(std::vector<LoopbackConnection>& connections,
                                std::chrono::milliseconds limit, std::size_t wanted = SIZE_MAX) {
    std::vector<Arrived> arrived(connections.size());
    const auto deadline = Clock::now() + limit;
    std::size_t done = 0;
    wanted = std::min(wanted, connections.size());
    while (done < wanted && Clock::now() < deadline) {
        std::vector<pollfd> waiting;
        for (std::size_t i = 0; i < connections.size(); ++i)
            if (!arrived[i].answer) waiting.push_back({connections[i].fd(), POLLIN, 0});
        (void)::poll(waiting.data(), waiting.size(), 100);
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (arrived[i].answer) continue;
            if (auto answer = connections[i].take_answer()) {
                arrived[i] = {std::move(answer), Clock::now()};
                ++done;
            }
        }
    }
    return arrived;
}

TEST(CrowdingClients, WrongPassphrasesAreCheckedWhileTheProbeIsAnswered) {
    zq_testing::TempFolder home;
    auto daemon = start_local(home);
    ASSERT_TRUE(daemon);
    std::vector<std::string> tokens;
    tokens.reserve(50);
    for (int i = 0; i < 50; ++i) tokens.push_back(new_token(*daemon));

    // The shell's probe, asked again and again while the passphrases are checked.
    std::atomic<bool> checking{true};
    std::vector<double> waits_ms;
    std::thread probe([&] {
        while (checking) {
            const auto began = Clock::now();
            LoopbackConnection connection(daemon->port());
            if (!connection.send_request("GET", "/health")) continue;
            auto answer = connection.answer(30s);
            waits_ms.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - began).count());
            if (!answer || answer->status != 200) waits_ms.back() = 1e9;
        }
    });
    std::vector<LoopbackConnection> attempts;
    attempts.reserve(tokens.size());
    for (const auto& token : tokens)
        attempts.push_back(send_passphrase(*daemon, token, "not the passphrase"));
    auto arrived = answers_of(attempts, 120s);
    checking = false;
    probe.join();

    for (std::size_t i = 0; i < arrived.size(); ++i) {
        ASSERT_TRUE(arrived[i].answer) << "attempt " << i << " was not answered";
        EXPECT_EQ(arrived[i].answer->status, 401u);
        EXPECT_EQ(code_of(*arrived[i].answer), "WRONG_PASSPHRASE") << arrived[i].answer->body;
    }
    ASSERT_FALSE(waits_ms.empty());
    EXPECT_LT(*std::ranges::max_element(waits_ms), 1000.0)
        << "the probe waited for the passphrase checks (" << waits_ms.size() << " probes)";

    // The right passphrase still opens.
    EXPECT_EQ(SessionClient(*daemon)
                  .call("POST", "/encryption/unlock-with-passphrase",
                        R"({"passphrase":"morvessa stand-in"})")
                  .status,
              200u);
}

TEST(CrowdingClients, ASessionGivingWrongPassphrasesWaitsLongerAfterEachAndAlone) {
    zq_testing::TempFolder home;
    auto daemon = start_local(home);
    ASSERT_TRUE(daemon);
    const std::string runaway = new_token(*daemon);
    const std::string other = new_token(*daemon);

    // Four attempts at once from one session: checked one after another, the first three
    // without waiting, the fourth a second after the third failed.
    const auto sent = Clock::now();
    std::vector<LoopbackConnection> attempts;
    attempts.reserve(4);
    for (int i = 0; i < 4; ++i) attempts.push_back(send_passphrase(*daemon, runaway, "guess"));
    auto first_three = answers_of(attempts, 60s, 3);
    std::vector<LoopbackConnection> others;
    others.push_back(send_passphrase(*daemon, other, "a typo"));
    auto other_answer = answers_of(others, 60s);
    std::vector<LoopbackConnection> fourth;
    fourth.push_back(std::move(attempts[3]));
    auto fourth_answer = answers_of(fourth, 60s);

    ASSERT_TRUE(fourth_answer[0].answer);
    ASSERT_TRUE(other_answer[0].answer);
    for (const auto& arrived :
         {first_three[0], first_three[1], first_three[2], fourth_answer[0], other_answer[0]}) {
        ASSERT_TRUE(arrived.answer);
        EXPECT_EQ(arrived.answer->status, 401u);
        EXPECT_EQ(code_of(*arrived.answer), "WRONG_PASSPHRASE");
    }
    EXPECT_GE(fourth_answer[0].at - sent, 1s) << "the fourth waited";
    EXPECT_LT(other_answer[0].at, fourth_answer[0].at)
        << "another session's attempt does not wait for this one's";

    // The right passphrase opens, after the wait that four failures call for (2 s).
    std::vector<LoopbackConnection> right;
    right.push_back(send_passphrase(*daemon, runaway, "morvessa stand-in"));
    auto opened = answers_of(right, 60s);
    ASSERT_TRUE(opened[0].answer);
    EXPECT_EQ(opened[0].answer->status, 200u) << opened[0].answer->body;
    EXPECT_GE(opened[0].at - sent, 1s + 2s) << "it waited after the fourth failure";
}

}  // namespace
}  // namespace fake_daemon::testing
