#include <gtest/gtest.h>

#include "realtime/log_capture.hpp"
#include "realtime/runtime.hpp"
#include "zq_daemon_client/realtime/bridge.hpp"

namespace zq_daemon_client::ws_bridge {
namespace {

using testing::eventually;
using testing::LogCapture;
using testing::Runtime;

RoutedBridgeEvent numbered(int n) {
    return ClipboardNewContent{{"e" + std::to_string(n), std::nullopt, "p", "remote"}};
}
RoutedBridgeEvent failure(int n) {
    return PairingFailed{"s" + std::to_string(n), "r"};
}

std::string id_of(const RoutedBridgeEvent& event) {
    if (auto* c = std::get_if<ClipboardNewContent>(&event)) return c->payload.entry_id;
    if (auto* f = std::get_if<PairingFailed>(&event)) return f->session_id;
    return "?";
}

struct BridgeFixture : ::testing::Test {
    Runtime runtime;
    std::shared_ptr<DaemonWsBridge> make(std::size_t capacity = 64) {
        BridgeConfig config;
        config.queue_capacity = capacity;
        return DaemonWsBridge::create(runtime.executor(), DaemonConnectionState::create(), config);
    }
    void dispatch(DaemonWsBridge& bridge, RoutedBridgeEvent event) {
        runtime.run(bridge.dispatch_to_subscribers(std::move(event)));
    }
    // Waits until the forwarder has taken everything out of the queue.
    static bool drained(const std::shared_ptr<BridgeSubscriber>& s) {
        return eventually([&] { return s->queue_len() == 0; });
    }
    std::vector<std::string> drain(BridgeReceiver& receiver, std::size_t count) {
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < count; ++i) {
            auto event = runtime.run(receiver.receive());
            if (!event) break;
            ids.push_back(id_of(*event));
        }
        return ids;
    }
};

TEST_F(BridgeFixture, StalledConsumerBuffersChannelForwarderAndQueueThenDrops) {
    LogCapture logs;
    auto bridge = make();
    auto receiver =
        bridge->subscribe("stalled", {RealtimeTopic::Clipboard, RealtimeTopic::Pairing});
    auto subscriber = bridge->subscribers().at(0);

    for (int i = 0; i < 64; ++i) dispatch(*bridge, numbered(i));  // fills the channel
    ASSERT_TRUE(drained(subscriber));
    dispatch(*bridge, numbered(64));  // held by the forwarder, waiting for room
    ASSERT_TRUE(drained(subscriber));
    for (int i = 65; i < 129; ++i) dispatch(*bridge, numbered(i));  // fills the queue
    EXPECT_EQ(subscriber->queue_len(), 64u);
    dispatch(*bridge, numbered(129));
    dispatch(*bridge, numbered(130));

    ASSERT_TRUE(logs.wait_for_event("bridge.event_dropped", 2));
    auto drop = logs.with_event("bridge.event_dropped")[0];
    EXPECT_EQ(LogCapture::field(drop, "level"), "WARN");
    EXPECT_EQ(LogCapture::field(drop, "consumer"), "stalled");
    EXPECT_EQ(LogCapture::field(drop, "event_topic"), "clipboard");
    EXPECT_EQ(LogCapture::field(drop, "queue_len"), "64");
    EXPECT_EQ(LogCapture::field(drop, "capacity"), "64");
    EXPECT_EQ(LogCapture::field(drop, "is_terminal"), "false");
    EXPECT_EQ(LogCapture::field(drop, "reason"), "backpressure");

    // A terminal event waits its turn, finds the queue still full and displaces the oldest
    // non-terminal event (number 65, the first in the queue).
    dispatch(*bridge, failure(1));
    auto ids = drain(receiver, 129);
    ASSERT_EQ(ids.size(), 129u);
    for (int i = 0; i <= 64; ++i) EXPECT_EQ(ids[i], "e" + std::to_string(i));
    EXPECT_EQ(ids[65], "e66");
    EXPECT_EQ(ids[127], "e128");
    EXPECT_EQ(ids[128], "s1");
    EXPECT_EQ(logs.with_event("bridge.event_dropped").size(), 2u);
}

TEST_F(BridgeFixture, TerminalEventsDisplaceTheOldestWhenAllQueuedAreTerminal) {
    auto bridge = make(1);
    auto receiver = bridge->subscribe("pairing", {RealtimeTopic::Pairing});
    auto subscriber = bridge->subscribers().at(0);
    dispatch(*bridge, failure(1));  // channel
    ASSERT_TRUE(drained(subscriber));
    dispatch(*bridge, failure(2));  // forwarder
    ASSERT_TRUE(drained(subscriber));
    dispatch(*bridge, failure(3));  // queue
    dispatch(*bridge, failure(4));  // displaces 3
    EXPECT_EQ(drain(receiver, 3), (std::vector<std::string>{"s1", "s2", "s4"}));
}

TEST_F(BridgeFixture, FanOutCountsAndRemovesDroppedConsumers) {
    LogCapture logs;
    auto bridge = make();
    dispatch(*bridge, numbered(0));  // nobody registered
    ASSERT_TRUE(logs.wait_for_event("bridge.dispatch_completed"));
    auto empty = logs.with_event("bridge.dispatch_completed")[0];
    EXPECT_EQ(LogCapture::field(empty, "subscriber_count"), "0");
    EXPECT_EQ(LogCapture::field(empty, "delivered_count"), "0");
    EXPECT_EQ(LogCapture::field(empty, "active_count"), "0");

    auto keeper = bridge->subscribe("keeper", {RealtimeTopic::Peers, RealtimeTopic::Peers});
    auto leaver = bridge->subscribe("leaver", {RealtimeTopic::Clipboard});
    ASSERT_TRUE(logs.wait_for_event("bridge.subscriber_added", 2));
    auto added = logs.with_event("bridge.subscriber_added")[0];
    EXPECT_EQ(LogCapture::field(added, "topics"), R"(["peers", "peers"])");
    EXPECT_EQ(bridge->subscribers().at(0)->topics.size(), 1u);
    EXPECT_EQ(LogCapture::field(logs.with_event("bridge.subscriber_added")[1], "subscriber_count"),
              "2");

    leaver.close();
    // Noticed only when the next event for it arrives.
    dispatch(*bridge, numbered(1));
    ASSERT_TRUE(logs.wait_for_event("bridge.forwarder_stopped"));
    EXPECT_EQ(LogCapture::field(logs.with_event("bridge.forwarder_stopped")[0], "reason"),
              "receiver_dropped");
    // The next fan-out, whatever its topic, counts it as closed and removes it.
    dispatch(*bridge, PeersNameUpdated{"p", "n"});
    ASSERT_TRUE(logs.wait_for_event("bridge.dispatch_completed", 3));
    auto last = logs.with_event("bridge.dispatch_completed")[2];
    EXPECT_EQ(LogCapture::field(last, "event_topic"), "peers");
    EXPECT_EQ(LogCapture::field(last, "subscriber_count"), "2");
    EXPECT_EQ(LogCapture::field(last, "delivered_count"), "1");
    EXPECT_EQ(LogCapture::field(last, "active_count"), "1");
    EXPECT_EQ(bridge->subscriber_count(), 1u);
    EXPECT_EQ(bridge->collect_subscribed_topics(), (std::vector<std::string>{"peers"}));

    auto event = runtime.run(keeper.receive());
    ASSERT_TRUE(event);
    EXPECT_EQ(*event, RoutedBridgeEvent(PeersNameUpdated{"p", "n"}));
}

TEST_F(BridgeFixture, TopicCollectionIsSortedByWireName) {
    auto bridge = make();
    auto hud =
        bridge->subscribe("activity_hud", {RealtimeTopic::FileTransfer, RealtimeTopic::Clipboard,
                                           RealtimeTopic::Peers, RealtimeTopic::PairedDevices});
    EXPECT_EQ(bridge->collect_subscribed_topics(),
              (std::vector<std::string>{"clipboard", "file-transfer", "paired-devices", "peers"}));
    auto all = bridge->subscribe(
        "all", {RealtimeTopic::Setup, RealtimeTopic::Pairing, RealtimeTopic::Peers});
    EXPECT_EQ(bridge->collect_subscribed_topics(),
              (std::vector<std::string>{"clipboard", "file-transfer", "paired-devices", "pairing",
                                        "peers", "setup"}));
}

TEST(Backoff, DoublesToTheCapAndJittersWithinHalf) {
    using std::chrono::milliseconds;
    std::vector<long> seen;
    milliseconds backoff(250);
    for (int i = 0; i < 10; ++i) {
        seen.push_back(backoff.count());
        backoff = next_backoff(backoff, milliseconds(30'000));
    }
    EXPECT_EQ(seen,
              (std::vector<long>{250, 500, 1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}));
    EXPECT_EQ(next_backoff(milliseconds::max(), milliseconds::max()), milliseconds::max());

    EXPECT_EQ(jittered_delay(milliseconds(250), 0), milliseconds(250));
    EXPECT_EQ(jittered_delay(milliseconds(250), 249), milliseconds(374));
    EXPECT_EQ(jittered_delay(milliseconds(250), 1'700'000'000'100), milliseconds(300));
    EXPECT_EQ(jittered_delay(milliseconds(0), 12345), milliseconds(0));
    EXPECT_EQ(jittered_delay(milliseconds::max(), milliseconds::max().count() - 1),
              milliseconds::max());
}

}  // namespace
}  // namespace zq_daemon_client::ws_bridge
