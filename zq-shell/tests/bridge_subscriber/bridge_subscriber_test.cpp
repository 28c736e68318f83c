#include "bridge_subscriber/bridge_subscriber.hpp"

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <thread>
#include <zq_testing/eventually.hpp>
#include <zq_testing/log_capture.hpp>

#include "activity_hud/hud_support.hpp"
#include "bridge_subscriber/setup.hpp"

namespace zq_shell::bridge_subscriber {
namespace {

namespace wsb = zq_daemon_client::ws_bridge;
using activity_hud::testing::Hud;

using zq_testing::eventually;

TEST(BridgeSubscriberEvents, PeerEventsAskTheTrayAndTransferEventsFeedTheHud) {
    Hud hud;
    int refreshes = 0;
    DeviceSyncRefreshResult answer = DeviceSyncRefreshResult::Sent;
    DeviceSyncRefresh refresh = [&] {
        ++refreshes;
        return answer;
    };
    // The WARN lines of the subscriber's own target.
    zq_testing::LogCapture warnings("zq_shell::bridge_subscriber=warn");
    EXPECT_TRUE(warnings.installed());

    handle_bridge_event(wsb::PeersNameUpdated{"p", "n"}, *hud.emitter, refresh);
    handle_bridge_event(wsb::PeersChanged{}, *hud.emitter, refresh);
    handle_bridge_event(wsb::SpaceMembersChanged{}, *hud.emitter, refresh);
    EXPECT_EQ(refreshes, 3);  // one request per event, nothing coalesced

    handle_bridge_event(wsb::ClipboardNewContent{{"e", std::nullopt, "secret", "remote"}},
                        *hud.emitter, refresh);
    handle_bridge_event(wsb::PeersConnectionChanged{"p", std::nullopt, true}, *hud.emitter,
                        refresh);
    EXPECT_EQ(refreshes, 3);
    EXPECT_EQ(hud.listener->count(), 0u);

    answer = DeviceSyncRefreshResult::NoTray;
    handle_bridge_event(wsb::PeersNameUpdated{"p", "n"}, *hud.emitter, refresh);
    EXPECT_TRUE(warnings.lines().empty());
    answer = DeviceSyncRefreshResult::ChannelClosed;
    handle_bridge_event(wsb::PeersNameUpdated{"p", "n"}, *hud.emitter, refresh);
    ASSERT_EQ(warnings.lines().size(), 1u);
    EXPECT_NE(warnings.lines()[0].find("Device sync menu refresh unavailable"), std::string::npos);
    EXPECT_NE(warnings.lines()[0].find("channel closed"), std::string::npos);

    handle_bridge_event(wsb::ClipboardIncomingPending{{"e1", "a1", "peer", 10, {"f.txt"}}},
                        *hud.emitter, refresh);
    handle_bridge_event(
        wsb::FileTransferProgress{
            {"t1", "e1", "a1", "peer", zq_daemon_contract::TransferDirection::Receiving, 4, 10}},
        *hud.emitter, refresh);
    handle_bridge_event(wsb::ClipboardReceiveAttemptStateChanged{{"e1", "a1", "completed"}},
                        *hud.emitter, refresh);
    auto rows = hud.listener->last();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].bytes_transferred, 4u);
    EXPECT_EQ(rows[0].state, activity_hud::ActivityHudRowState::completed());
    handle_bridge_event(wsb::FileTransferStatusChanged{{"t1", std::nullopt, std::nullopt,
                                                        "completed", std::nullopt}},
                        *hud.emitter, refresh);  // no row keyed t1: nothing
    EXPECT_EQ(hud.listener->count(), 3u);
}

TEST(BridgeSubscriberTask, RegistersThenRunsTheBridgeUntilTheRegistryCancels) {
    auto daemon = fake_daemon::testing::FakeDaemonProcess::start();
    ASSERT_TRUE(daemon) << daemon.error();
    auto& d = **daemon;
    boost::asio::io_context io;
    auto guard = boost::asio::make_work_guard(io);
    std::thread thread([&] { io.run(); });

    auto state = zq_daemon_client::DaemonConnectionState::create();
    state->set({d.base_url(), d.ws_url(), d.token(), 99});
    auto bridge = wsb::DaemonWsBridge::create(io.get_executor(), state);
    Hud hud;
    std::atomic<int> refreshes{0};
    zq_desktop::task_registry::CancellationToken token;
    start_bridge_subscribers(bridge, token, hud.emitter, [&] {
        ++refreshes;
        return DeviceSyncRefreshResult::Sent;
    });

    // The subscription is in place once the daemon has seen the subscribe frame.
    std::string subscribe;
    ASSERT_TRUE(eventually([&] {
        auto requests = d.requests();
        if (!requests) return false;
        for (const auto& r : *requests)
            if (r.as_object().at("method") == "WS")
                subscribe = std::string(r.as_object().at("body").as_string());
        return !subscribe.empty();
    }));
    EXPECT_EQ(
        subscribe,
        R"({"action":"subscribe","topics":["clipboard","file-transfer","paired-devices","peers"]})");

    ASSERT_TRUE(d.push_ws(boost::json::parse(
        R"({"topic":"clipboard","type":"clipboard.incoming_pending","ts":1,"payload":{"entryId":"e1","attemptId":"a1","fromDevice":"peer","filenames":["a.png"]}})")));
    ASSERT_TRUE(hud.listener->wait_for_count(1));
    EXPECT_EQ(hud.listener->last().at(0).filenames, (std::vector<std::string>{"a.png"}));

    token.cancel();
    EXPECT_TRUE(eventually([&] { return bridge->state() == wsb::BridgeState::Disconnected; }));

    guard.reset();
    io.stop();
    thread.join();
}

TEST(RealtimeServices, SetUpFeedsTheHudAndTheSweeperExpiresRows) {
    auto daemon = fake_daemon::testing::FakeDaemonProcess::start();
    ASSERT_TRUE(daemon) << daemon.error();
    auto& d = **daemon;
    boost::asio::io_context io;
    auto guard = boost::asio::make_work_guard(io);
    std::thread thread([&] { io.run(); });

    auto state = zq_daemon_client::DaemonConnectionState::create();
    state->set({d.base_url(), d.ws_url(), d.token(), 99});
    zq_desktop::task_registry::CancellationToken token;
    auto services = start_realtime_services(io.get_executor(), state, token,
                                            [] { return DeviceSyncRefreshResult::NoTray; });
    auto listener = std::make_shared<activity_hud::testing::RecordingListener>();
    services.hud->set_listener(listener);
    ASSERT_TRUE(eventually([&] { return services.bridge->state() == wsb::BridgeState::Ready; }));

    // A transfer that completes is shown, then swept away by the real sweeper after 2 s.
    ASSERT_TRUE(d.push_ws(boost::json::parse(
        R"({"topic":"file-transfer","type":"file-transfer.progress","ts":1,"payload":{"transferId":"t1","peerId":"p","direction":"receiving","bytesTransferred":1,"totalBytes":2}})")));
    ASSERT_TRUE(d.push_ws(boost::json::parse(
        R"({"topic":"file-transfer","type":"file-transfer.status_changed","ts":2,"payload":{"transferId":"t1","status":"completed"}})")));
    ASSERT_TRUE(listener->wait_for_count(3, std::chrono::seconds(15)));
    EXPECT_TRUE(listener->last().empty());

    token.cancel();
    EXPECT_TRUE(
        eventually([&] { return services.bridge->state() == wsb::BridgeState::Disconnected; }));
    guard.reset();
    io.stop();
    thread.join();
}

TEST(BridgeSubscriberCancel, FollowsTheRegistryToken) {
    zq_desktop::task_registry::CancellationToken token;
    auto signal = cancel_signal_for(token);
    EXPECT_FALSE(signal.is_cancelled());
    token.cancel();
    EXPECT_TRUE(signal.is_cancelled());
    zq_desktop::task_registry::CancellationToken already;
    already.cancel();
    EXPECT_TRUE(cancel_signal_for(already).is_cancelled());
}

}  // namespace
}  // namespace zq_shell::bridge_subscriber
