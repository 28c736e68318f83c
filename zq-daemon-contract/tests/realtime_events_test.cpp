#include "zq_daemon_contract/realtime_events.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zq_daemon_contract {
namespace {

DaemonWsEvent frame_with(const std::string& payload_json) {
    auto event =
        parse_daemon_ws_event(R"({"topic":"t","type":"x","ts":1,"payload":)" + payload_json + "}");
    EXPECT_TRUE(event) << (event ? "" : event.error());
    return event ? std::move(*event) : DaemonWsEvent{};
}

TEST(DaemonWsEventFrame, ReadsFieldsInAnyOrderAndIgnoresUnknownKeys) {
    auto event = parse_daemon_ws_event(
        R"({"payload":{"a":1},"ts":42,"extra":true,"type":"peers.changed","topic":"peers"})");
    ASSERT_TRUE(event) << event.error();
    EXPECT_EQ(event->type, "peers.changed");
    EXPECT_EQ(event->topic, "peers");
    EXPECT_EQ(event->ts, 42);
    EXPECT_FALSE(event->session_id);
    EXPECT_TRUE(event->payload.is_object());

    auto null_payload =
        parse_daemon_ws_event(R"({"topic":"t","type":"x","sessionId":null,"ts":1,"payload":null})");
    ASSERT_TRUE(null_payload) << null_payload.error();
    EXPECT_TRUE(null_payload->payload.is_null());
}

TEST(DaemonWsEventFrame, UnreadableFrames) {
    const char* cases[] = {
        R"({"topic":"t","type":"x","payload":{}})",                           // no ts
        R"({"topic":"t","type":"x","ts":1.5,"payload":{}})",                  // fractional ts
        R"({"topic":"t","type":"x","ts":9223372036854775808,"payload":{}})",  // above i64
        R"({"topic":"t","type":"x","ts":1})",                                 // no payload
        R"({"topic":"t","type":"x","type":"y","ts":1,"payload":{}})",         // repeated key
        R"({"topic":"t","type":7,"ts":1,"payload":{}})",                      // wrong type
        R"(not json)",
    };
    for (const char* text : cases) EXPECT_FALSE(parse_daemon_ws_event(text)) << text;
}

TEST(PayloadRecords, DecodeRules) {
    struct Case {
        const char* name;
        bool (*decodes)(const DaemonWsEvent&);
        const char* payload;
        bool ok;
    };
    auto pairing = [](const DaemonWsEvent& e) {
        return bool(read_event_payload<PairingSessionChangedPayload>(e));
    };
    auto failure = [](const DaemonWsEvent& e) {
        return bool(read_event_payload<PairingFailurePayload>(e));
    };
    auto pending = [](const DaemonWsEvent& e) {
        return bool(read_event_payload<IncomingPendingPayload>(e));
    };
    auto progress = [](const DaemonWsEvent& e) {
        return bool(read_event_payload<FileTransferProgressPayload>(e));
    };
    auto attempt = [](const DaemonWsEvent& e) {
        return bool(read_event_payload<ReceiveAttemptStatePayload>(e));
    };
    auto name = [](const DaemonWsEvent& e) {
        return bool(read_event_payload<PeerNameUpdatedPayload>(e));
    };
    auto peers = [](const DaemonWsEvent& e) {
        return bool(read_event_payload<PeersChangedFullPayload>(e));
    };
    auto clip = [](const DaemonWsEvent& e) {
        return bool(read_event_payload<ClipboardPayload>(e));
    };
    const std::string peer =
        R"({"peerId":"p","addresses":[],"isPaired":true,"connected":false,"pairingState":"paired","channel":"direct"})";
    const std::string peer_without_channel =
        R"({"peerId":"q","addresses":[],"isPaired":true,"connected":false,"pairingState":"paired"})";
    const std::string peers_ok = R"({"peers":[)" + peer + "]}";
    const std::string peers_bad = R"({"peers":[)" + peer + "," + peer_without_channel + "]}";
    const Case cases[] = {
        {"session ok", pairing,
         R"({"sessionId":"s","state":"a","stage":"b","peerId":null,"updatedAtMs":1,"ts":2})", true},
        {"session no updatedAtMs", pairing, R"({"sessionId":"s","state":"a","stage":"b","ts":2})",
         false},
        {"session no ts", pairing, R"({"sessionId":"s","state":"a","stage":"b","updatedAtMs":1})",
         false},
        {"failure without error", failure, R"({"sessionId":"s","reason":"r"})", false},
        {"pending without filenames", pending,
         R"({"entryId":"e","fromDevice":"d","totalBytes":null})", true},
        {"pending filenames null", pending, R"({"entryId":"e","fromDevice":"d","filenames":null})",
         false},
        {"progress negative", progress,
         R"({"transferId":"t","peerId":"p","direction":"receiving","bytesTransferred":-1})", false},
        {"progress fraction", progress,
         R"({"transferId":"t","peerId":"p","direction":"receiving","bytesTransferred":10.5})",
         false},
        {"progress missing bytes", progress,
         R"({"transferId":"t","peerId":"p","direction":"receiving"})", false},
        {"progress direction case", progress,
         R"({"transferId":"t","peerId":"p","direction":"Receiving","bytesTransferred":1})", false},
        {"progress ok", progress,
         R"({"transferId":"t","peerId":"p","direction":"sending","bytesTransferred":1,"x":1})",
         true},
        {"attempt required", attempt, R"({"entryId":"e","state":"completed"})", false},
        {"name without deviceName", name, R"({"peerId":"p"})", false},
        {"name empty deviceName", name, R"({"peerId":"p","deviceName":""})", true},
        {"repeated key", name, R"({"peerId":"p","peerId":"q","deviceName":""})", false},
        {"empty object", clip, "{}", false},
        {"peers ok", peers, peers_ok.c_str(), true},
        {"peers empty", peers, R"({"peers":[]})", true},
        {"second peer bad", peers, peers_bad.c_str(), false},
        {"null payload", peers, "null", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.decodes(frame_with(c.payload)), c.ok) << c.name;
}

TEST(PayloadRecords, ValuesAreReadAsDeclared) {
    auto pending = read_event_payload<IncomingPendingPayload>(
        frame_with(R"({"entryId":"e","attemptId":"a","fromDevice":"d","totalBytes":5})"));
    ASSERT_TRUE(pending) << pending.error();
    EXPECT_EQ(*pending, (IncomingPendingPayload{"e", "a", "d", 5, {}}));

    auto progress = read_event_payload<FileTransferProgressPayload>(frame_with(
        R"({"transferId":"t","peerId":"p","direction":"receiving","bytesTransferred":18446744073709551615})"));
    ASSERT_TRUE(progress) << progress.error();
    EXPECT_EQ(progress->direction, TransferDirection::Receiving);
    EXPECT_EQ(progress->bytes_transferred, UINT64_MAX);
}

TEST(PayloadRecords, ErrorTextsNameFieldsButNeverValues) {
    auto missing = read_event_payload<ClipboardPayload>(frame_with(R"({"entryId":"e"})"));
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("preview"), std::string::npos) << missing.error();

    auto wrong_type = read_event_payload<FileTransferProgressPayload>(frame_with(
        R"({"transferId":"t","peerId":"p","direction":"receiving","bytesTransferred":"top secret \" text"})"));
    ASSERT_FALSE(wrong_type);
    EXPECT_EQ(wrong_type.error().find("secret"), std::string::npos) << wrong_type.error();
    EXPECT_NE(wrong_type.error().find("u64"), std::string::npos) << wrong_type.error();

    auto null_payload = read_event_payload<ClipboardPayload>(frame_with("null"));
    ASSERT_FALSE(null_payload);
    EXPECT_NE(null_payload.error().find("struct ClipboardPayload"), std::string::npos);

    auto variant = read_event_payload<FileTransferProgressPayload>(frame_with(
        R"({"transferId":"t","peerId":"p","direction":"hidden-value","bytesTransferred":1})"));
    ASSERT_FALSE(variant);
    EXPECT_EQ(variant.error().find("hidden-value"), std::string::npos) << variant.error();
}

TEST(CancelBodies, AbsentReasonIsLeftOut) {
    EXPECT_EQ(write_cancel_entry_receive_request({"a1", std::nullopt}), R"({"attemptId":"a1"})");
    EXPECT_EQ(write_cancel_transfer_request({"local_user"}), R"({"reason":"local_user"})");
}

}  // namespace
}  // namespace zq_daemon_contract
