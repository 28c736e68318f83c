#include "zq_daemon_client/realtime/router.hpp"

#include <gtest/gtest.h>

#include "realtime/frames.hpp"
#include "realtime/log_capture.hpp"

namespace zq_daemon_client::ws_bridge {
namespace {

using testing::frame_text;
using testing::LogCapture;

std::optional<RoutedBridgeEvent> route_text(const std::string& text) {
    auto event = zq_daemon_contract::parse_daemon_ws_event(text);
    EXPECT_TRUE(event) << text;
    if (!event) return std::nullopt;
    return route_daemon_ws_event(std::move(*event));
}

TEST(Router, EachEventTypeRoutesToItsVariantAndTopic) {
    for (const auto& sample : testing::sample_frames()) {
        auto routed = route_text(frame_text(sample.type, sample.payload));
        ASSERT_TRUE(routed) << sample.type;
        EXPECT_EQ(routed->index(), sample.variant) << sample.type;
        EXPECT_EQ(event_topic(*routed), sample.topic) << sample.type;
        EXPECT_EQ(is_terminal(*routed), sample.variant == 2) << sample.type;
    }
}

TEST(Router, FrameTopicPlaysNoPart) {
    auto routed = route_text(frame_text(
        "clipboard.new_content", R"({"entryId":"e","preview":"p","origin":"local"})", "peers"));
    ASSERT_TRUE(routed);
    EXPECT_EQ(event_topic(*routed), RealtimeTopic::Clipboard);
}

TEST(Router, VerificationKinds) {
    struct Case {
        const char* payload;
        std::optional<RoutedBridgeEvent> expected;
    } cases[] = {
        {R"({"sessionId":"s","kind":"request","peerId":"p"})",
         PairingUpdated{"s", "request", "p", std::nullopt}},
        {R"({"sessionId":"s","kind":"verifying"})",
         PairingUpdated{"s", "verifying", std::nullopt, std::nullopt}},
        {R"({"sessionId":"s","kind":"complete","deviceName":"d"})",
         PairingComplete{"s", std::nullopt, "d"}},
        {R"({"sessionId":"s","kind":"failed"})", PairingFailed{"s", "pairing failed"}},
        {R"({"sessionId":"s","kind":"failed","error":"boom"})", PairingFailed{"s", "boom"}},
        {R"({"sessionId":"s","kind":"Verification"})", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(route_text(frame_text("pairing.verification_required", c.payload)), c.expected)
            << c.payload;
    }
}

TEST(Router, PayloadShapesCarriedOn) {
    EXPECT_EQ(route_text(frame_text("pairing.failed",
                                    R"({"sessionId":"s","error":"err","reason":"why"})")),
              RoutedBridgeEvent(PairingFailed{"s", "why"}));
    EXPECT_EQ(
        route_text(frame_text("paired-devices.changed", R"({"peerId":"p","connected":false})")),
        RoutedBridgeEvent(SpaceMembersChanged{{SpaceMemberEntry{std::nullopt, "p", ""}}}));
    EXPECT_EQ(route_text(frame_text("peers.changed", R"({"peers":[]})")),
              RoutedBridgeEvent(PeersChanged{}));
}

TEST(Router, UnroutableFramesAreDroppedWithTheRightLogs) {
    LogCapture logs;
    // Letter case differs: no route, no warning.
    EXPECT_FALSE(route_text(frame_text("Pairing.updated", "{}")));
    // A setup event has no route either.
    EXPECT_FALSE(route_text(frame_text("setup.changed", "{}")));
    // Undecodable payload: one warning naming the record, never the values.
    EXPECT_FALSE(route_text(frame_text("peers.changed", "null")));
    EXPECT_FALSE(
        route_text(frame_text("clipboard.new_content",
                              R"({"entryId":"e","preview":42,"origin":"very-private-origin"})")));
    // Unknown verification kind.
    EXPECT_FALSE(route_text(
        frame_text("pairing.verification_required", R"({"sessionId":"s","kind":"other"})")));

    ASSERT_TRUE(logs.wait_for_event("bridge.route_unsupported"));
    ASSERT_TRUE(logs.wait_for_event("bridge.decode_failed", 2));
    auto failures = logs.with_event("bridge.decode_failed");
    EXPECT_EQ(LogCapture::field(failures[0], "payload_type"), "PeersChangedFullPayload");
    EXPECT_NE(LogCapture::field(failures[0], "error").find("struct PeersChangedFullPayload"),
              std::string::npos);
    EXPECT_EQ(LogCapture::field(failures[1], "payload_type"), "ClipboardPayload");
    EXPECT_EQ(LogCapture::field(failures[1], "session_id"), "frame-s");
    EXPECT_EQ(LogCapture::field(failures[1], "error").find("42"), std::string::npos);
    auto unsupported = logs.with_event("bridge.route_unsupported");
    EXPECT_EQ(LogCapture::field(unsupported[0], "kind"), "other");
    EXPECT_EQ(LogCapture::field(unsupported[0], "dropped"), "true");
    EXPECT_EQ(logs.with_event("bridge.ws_event_received").size(), 5u);
    EXPECT_EQ(logs.with_event("bridge.route_unsupported").size(), 1u);
}

TEST(Router, ReceiveAttemptChangesRouteQuietly) {
    LogCapture logs;
    ASSERT_TRUE(route_text(frame_text("clipboard.receive_attempt_state_changed",
                                      R"({"entryId":"e","attemptId":"a","state":"failed"})")));
    ASSERT_TRUE(route_text(frame_text("peers.nameUpdated", R"({"peerId":"p","deviceName":""})")));
    ASSERT_TRUE(logs.wait_for_event("bridge.route_succeeded"));
    EXPECT_EQ(logs.with_event("bridge.payload_decoded").size(), 1u);
    auto decoded = logs.with_event("bridge.payload_decoded")[0];
    EXPECT_EQ(LogCapture::field(decoded, "payload_type"), "PeerNameUpdatedPayload");
    EXPECT_EQ(LogCapture::field(decoded, "has_device_name"), "false");
    EXPECT_EQ(LogCapture::field(logs.with_event("bridge.route_succeeded")[0], "routed_event_class"),
              "PeersNameUpdated");
}

TEST(Topics, NamesAndSubscribeRequest) {
    EXPECT_EQ(topic_name(RealtimeTopic::PairedDevices), "paired-devices");
    EXPECT_EQ(topic_from_name("file-transfer"), RealtimeTopic::FileTransfer);
    EXPECT_FALSE(topic_from_name("File-transfer"));
    EXPECT_EQ(
        subscribe_request_text({"clipboard", "file-transfer", "paired-devices", "peers"}),
        R"({"action":"subscribe","topics":["clipboard","file-transfer","paired-devices","peers"]})");
}

}  // namespace
}  // namespace zq_daemon_client::ws_bridge
