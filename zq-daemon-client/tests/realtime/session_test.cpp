#include <gtest/gtest.h>

#include <atomic>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <future>

#include "realtime/frames.hpp"
#include "realtime/log_capture.hpp"
#include "realtime/runtime.hpp"
#include "realtime/ws_script_server.hpp"
#include "zq_daemon_client/realtime/bridge.hpp"

namespace zq_daemon_client::ws_bridge {
namespace {

namespace asio = boost::asio;
using testing::eventually;
using testing::LogCapture;
using testing::Runtime;
using testing::ScriptedConnection;
using testing::ScriptedWsServer;

constexpr const char* kToken = "tok-123";

// A connection state pointing at `ws_url` whose session token is already cached, so the bridge
// needs no HTTP round trip before it connects.
SharedConnectionState state_for(const std::string& ws_url) {
    auto state = DaemonConnectionState::create();
    state->set(DaemonConnectionInfo{"http://127.0.0.1:9", ws_url, "bearer", 4242});
    state->store_session_token(state->generation(), kToken, state->now_secs() + 300);
    return state;
}

std::vector<RealtimeTopic> hud_topics() {
    return {RealtimeTopic::FileTransfer, RealtimeTopic::Clipboard, RealtimeTopic::Peers,
            RealtimeTopic::PairedDevices};
}

// Runs the bridge task and lets the test cancel it and wait for its end.
struct RunningBridge {
    CancelSignal cancel;
    std::future<void> done;
    RunningBridge(Runtime& runtime, std::shared_ptr<DaemonWsBridge> bridge) {
        done = asio::co_spawn(asio::make_strand(runtime.executor()),
                              DaemonWsBridge::run(std::move(bridge), cancel), asio::use_future);
    }
    ~RunningBridge() {
        cancel.cancel();
        if (done.valid()) done.wait_for(std::chrono::seconds(10));
    }
    bool stop() {
        cancel.cancel();
        return done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    }
};

TEST(BridgeSession, UpgradeRequestAndSubscribeFrameAreExact) {
    std::promise<std::pair<std::string, std::string>> seen;
    std::atomic<bool> once{false};
    ScriptedWsServer server([&](ScriptedConnection& c, std::size_t) {
        auto request = c.read_request();
        if (!c.accept()) return;
        auto subscribe = c.read_text();
        if (!once.exchange(true)) seen.set_value({request, subscribe});
        c.wait_for_peer_close();
    });
    Runtime runtime;
    auto bridge = DaemonWsBridge::create(runtime.executor(), state_for(server.ws_url()));
    auto events = bridge->subscribe("activity_hud", hud_topics());
    RunningBridge running(runtime, bridge);

    auto future = seen.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto [request, subscribe] = future.get();
    auto key_at = request.find("Sec-WebSocket-Key: ");
    ASSERT_NE(key_at, std::string::npos) << request;
    auto key_end = request.find("\r\n", key_at);
    std::string key = request.substr(key_at + 19, key_end - key_at - 19);
    EXPECT_EQ(key.size(), 24u);
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    EXPECT_EQ(request, "GET /ws HTTP/1.1\r\nHost: " + host +
                           "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
                           "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: " +
                           key + "\r\nAuthorization: Session tok-123\r\n\r\n");
    EXPECT_EQ(
        subscribe,
        R"({"action":"subscribe","topics":["clipboard","file-transfer","paired-devices","peers"]})");
    EXPECT_TRUE(eventually([&] { return bridge->state() == BridgeState::Ready; }));
    EXPECT_TRUE(running.stop());
    EXPECT_EQ(bridge->state(), BridgeState::Disconnected);
}

TEST(BridgeSession, CloseFrameReconnectsAtOnceAndBadFramesAreSkipped) {
    LogCapture logs;
    ScriptedWsServer server([&](ScriptedConnection& c, std::size_t index) {
        c.read_request();
        if (!c.accept()) return;
        c.read_text();
        if (index == 0) {
            c.send_text("not json");
            c.send_text(R"({"topic":"clipboard","type":"clipboard.new_content","payload":{}})");
            c.send_text(testing::frame_text("clipboard.new_content",
                                            R"({"entryId":"e1","preview":"x","origin":"remote"})"));
            c.send_close();
            c.wait_for_peer_close();
            return;
        }
        c.wait_for_peer_close();
    });
    Runtime runtime;
    auto bridge = DaemonWsBridge::create(runtime.executor(), state_for(server.ws_url()));
    auto events = bridge->subscribe("activity_hud", hud_topics());
    RunningBridge running(runtime, bridge);

    auto first = runtime.run(events.receive());
    ASSERT_TRUE(first);
    EXPECT_EQ(routed_event_class(*first), "ClipboardNewContent");
    ASSERT_TRUE(server.wait_for_connections(2));
    ASSERT_TRUE(logs.wait_for_event("bridge.connection_cycle_completed"));
    EXPECT_EQ(logs.with_event("bridge.event_parse_failed").size(), 2u);
    auto closed = logs.with_event("bridge.ws_closed");
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(LogCapture::field(closed[0], "close_kind"), "close_frame");
    EXPECT_TRUE(logs.with_event("bridge.connection_cycle_failed").empty());
    EXPECT_TRUE(running.stop());
}

TEST(BridgeSession, ResetsBackOffWithDoublingDelaysUpToTheCap) {
    LogCapture logs;
    ScriptedWsServer server([&](ScriptedConnection& c, std::size_t index) {
        c.read_request();
        if (!c.accept()) return;
        c.read_text();
        if (index < 5) {
            c.reset();
            return;
        }
        c.wait_for_peer_close();
    });
    Runtime runtime;
    BridgeConfig config;
    config.initial_backoff = std::chrono::milliseconds(20);
    config.max_backoff = std::chrono::milliseconds(80);
    config.wall_clock_ms = [] { return std::uint64_t{0}; };  // no jitter
    auto bridge = DaemonWsBridge::create(runtime.executor(), state_for(server.ws_url()), config);
    auto events = bridge->subscribe("activity_hud", hud_topics());
    RunningBridge running(runtime, bridge);

    ASSERT_TRUE(server.wait_for_connections(6));
    ASSERT_TRUE(logs.wait_for_event("bridge.connection_cycle_failed", 5));
    std::vector<std::string> backoffs;
    for (const auto& e : logs.with_event("bridge.connection_cycle_failed"))
        backoffs.push_back(LogCapture::field(e, "backoff_ms"));
    EXPECT_EQ(backoffs, (std::vector<std::string>{"20", "40", "80", "80", "80"}));
    EXPECT_EQ(logs.with_event("bridge.ws_read_failed").size(), 5u);
    // Each reconnection came no sooner than its delay after the previous connection.
    const long expected_ms[] = {20, 40, 80, 80, 80};
    for (std::size_t i = 0; i < 5; ++i) {
        auto gap = server.accepted_at(i + 1) - server.accepted_at(i);
        EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(gap).count(),
                  expected_ms[i])
            << i;
    }
    EXPECT_TRUE(running.stop());
}

TEST(BridgeSession, CancellationWhileConnectedEndsWithoutReconnecting) {
    LogCapture logs;
    ScriptedWsServer server([&](ScriptedConnection& c, std::size_t) {
        c.read_request();
        if (!c.accept()) return;
        c.read_text();
        c.wait_for_peer_close();
    });
    Runtime runtime;
    auto bridge = DaemonWsBridge::create(runtime.executor(), state_for(server.ws_url()));
    auto events = bridge->subscribe("activity_hud", hud_topics());
    RunningBridge running(runtime, bridge);
    ASSERT_TRUE(logs.wait_for_event("bridge.subscribed"));
    ASSERT_TRUE(running.stop());
    ASSERT_TRUE(logs.wait_for_event("bridge.cancelled"));
    ASSERT_TRUE(logs.wait_for_event("bridge.connection_cycle_completed"));
    EXPECT_EQ(logs.with_event("bridge.connect_started").size(), 1u);
    EXPECT_EQ(server.connections(), 1u);
    EXPECT_EQ(bridge->state(), BridgeState::Disconnected);
}

TEST(BridgeSession, CancellationDoesNotWaitForAHungHandshake) {
    ScriptedWsServer server([&](ScriptedConnection& c, std::size_t) {
        c.read_request();  // never answers
        c.wait_for_peer_close();
    });
    Runtime runtime;
    auto bridge = DaemonWsBridge::create(runtime.executor(), state_for(server.ws_url()));
    auto events = bridge->subscribe("activity_hud", hud_topics());
    RunningBridge running(runtime, bridge);
    ASSERT_TRUE(server.wait_for_connections(1));
    EXPECT_TRUE(running.stop());
}

TEST(BridgeSession, CancellationDoesNotWaitForAHungTokenExchange) {
    auto daemon = fake_daemon::testing::FakeDaemonProcess::start();
    ASSERT_TRUE(daemon) << daemon.error();
    auto& d = **daemon;
    ASSERT_TRUE(d.script({{"path", "/auth/connect"}, {"hang", true}}));
    LogCapture logs;
    Runtime runtime;
    auto state = DaemonConnectionState::create();
    state->set(DaemonConnectionInfo{d.base_url(), d.ws_url(), d.token(), 5});
    auto bridge = DaemonWsBridge::create(runtime.executor(), state);
    auto events = bridge->subscribe("activity_hud", hud_topics());
    RunningBridge running(runtime, bridge);
    ASSERT_TRUE(logs.wait_for_event("bridge.connect_started"));
    EXPECT_TRUE(running.stop());
    ASSERT_TRUE(logs.wait_for_event("bridge.cancelled"));
    EXPECT_TRUE(logs.with_event("bridge.connection_cycle_failed").empty());
}

TEST(BridgeSession, NoConnectionOrNoSubscribersNeverConnect) {
    LogCapture logs;
    Runtime runtime;
    BridgeConfig config;
    config.initial_backoff = std::chrono::milliseconds(5);
    config.max_backoff = std::chrono::milliseconds(10);
    auto state = DaemonConnectionState::create();
    {
        auto idle = DaemonWsBridge::create(runtime.executor(), state, config);
        RunningBridge running(runtime, idle);
        ASSERT_TRUE(logs.wait_for_event("bridge.idle_no_topics", 2));
        EXPECT_TRUE(running.stop());
        EXPECT_TRUE(logs.with_event("bridge.state_changed").empty());
    }
    auto bridge = DaemonWsBridge::create(runtime.executor(), state, config);
    auto events = bridge->subscribe("activity_hud", hud_topics());
    RunningBridge running(runtime, bridge);
    ASSERT_TRUE(logs.wait_for_event("bridge.connection_unavailable", 3));
    auto warnings = logs.with_event("bridge.connection_unavailable");
    EXPECT_EQ(LogCapture::field(warnings[0], "backoff_ms"), "5");
    EXPECT_EQ(LogCapture::field(warnings[1], "backoff_ms"), "10");
    EXPECT_EQ(LogCapture::field(warnings[0], "topics_count"), "4");
    EXPECT_TRUE(running.stop());
}

TEST(BridgeSession, ConnectionFailuresCarryTheirContext) {
    Runtime runtime;
    struct Case {
        std::string ws_url;
        std::string error;
    } cases[] = {
        {"ws://192.0.2.10:80/ws", "refusing to send the session token"},
        {"http://127.0.0.1:80/ws", "failed to build daemon websocket client request"},
        {"ws://127.0.0.1:1/ws", "failed to open daemon tcp socket 127.0.0.1:1"},
    };
    for (const auto& c : cases) {
        auto state = state_for(c.ws_url);
        auto bridge = DaemonWsBridge::create(runtime.executor(), state);
        auto info = *state->connection_info();
        auto result = runtime.run(bridge->connect_and_process(info, {"clipboard"}, CancelSignal(),
                                                              zq_observability::Span()));
        ASSERT_FALSE(result) << c.ws_url;
        EXPECT_EQ(result.error().message().rfind(c.error, 0), 0u)
            << c.ws_url << ": " << result.error().message();
        EXPECT_EQ(result.error().chain().find(kToken), std::string::npos);
    }
    auto empty = DaemonConnectionState::create();
    auto bridge = DaemonWsBridge::create(runtime.executor(), empty);
    auto result = runtime.run(bridge->connect_and_process(
        DaemonConnectionInfo{"http://127.0.0.1:9", "ws://127.0.0.1:9/ws", "b", 1}, {"clipboard"},
        CancelSignal(), zq_observability::Span()));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "daemon connection info is not available");
}

TEST(BridgeSession, StandInDaemonDeliversEveryEventTypeToItsTopic) {
    auto daemon = fake_daemon::testing::FakeDaemonProcess::start();
    ASSERT_TRUE(daemon) << daemon.error();
    auto& d = **daemon;
    LogCapture logs;
    Runtime runtime;
    auto state = DaemonConnectionState::create();
    state->set(DaemonConnectionInfo{d.base_url(), d.ws_url(), d.token(), 77});
    auto bridge = DaemonWsBridge::create(runtime.executor(), state);
    auto all = bridge->subscribe(
        "all", {RealtimeTopic::Pairing, RealtimeTopic::Peers, RealtimeTopic::PairedDevices,
                RealtimeTopic::Setup, RealtimeTopic::Clipboard, RealtimeTopic::FileTransfer});
    auto clipboard_only = bridge->subscribe("clipboard", {RealtimeTopic::Clipboard});
    RunningBridge running(runtime, bridge);
    ASSERT_TRUE(logs.wait_for_event("bridge.subscribed"));

    auto recorded = d.requests();
    ASSERT_TRUE(recorded) << recorded.error();
    bool saw_subscribe = false;
    for (const auto& r : *recorded) {
        const auto& o = r.as_object();
        if (o.at("method") == "WS") {
            EXPECT_EQ(
                o.at("body"),
                R"({"action":"subscribe","topics":["clipboard","file-transfer","paired-devices","pairing","peers","setup"]})");
            saw_subscribe = true;
        }
    }
    EXPECT_TRUE(saw_subscribe);

    const auto samples = testing::sample_frames();
    for (const auto& s : samples) {
        auto pushed = d.push_ws(boost::json::string(testing::frame_text(s.type, s.payload)));
        ASSERT_TRUE(pushed) << pushed.error();
    }
    std::size_t clipboard_events = 0;
    for (const auto& s : samples) {
        auto event = runtime.run(all.receive());
        ASSERT_TRUE(event) << s.type;
        EXPECT_EQ(event->index(), s.variant) << s.type;
        if (s.topic == RealtimeTopic::Clipboard) ++clipboard_events;
    }
    for (std::size_t i = 0; i < clipboard_events; ++i) {
        auto event = runtime.run(clipboard_only.receive());
        ASSERT_TRUE(event);
        EXPECT_EQ(event_topic(*event), RealtimeTopic::Clipboard);
    }
    EXPECT_FALSE(clipboard_only.try_receive());
    EXPECT_TRUE(running.stop());
}

}  // namespace
}  // namespace zq_daemon_client::ws_bridge
