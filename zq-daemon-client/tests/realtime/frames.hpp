#pragma once
// One valid frame for each of the thirteen routed event types, shared by the router, bridge and
// benchmark-like tests.

#include <string>
#include <vector>

#include "zq_daemon_client/realtime/events.hpp"

namespace zq_daemon_client::ws_bridge::testing {

struct SampleFrame {
    std::string type;
    std::string payload;  // JSON
    std::size_t variant;  // expected RoutedBridgeEvent index
    RealtimeTopic topic;
};

inline std::string frame_text(const std::string& type, const std::string& payload,
                              const std::string& topic = "any") {
    return R"({"topic":")" + topic + R"(","type":")" + type +
           R"(","sessionId":"frame-s","ts":1,"payload":)" + payload + "}";
}

inline std::vector<SampleFrame> sample_frames() {
    const std::string peer =
        R"({"peerId":"p1","deviceName":"Laptop","addresses":["10.0.0.2"],"isPaired":true,"connected":true,"pairingState":"paired","channel":"direct","connectionAddress":null})";
    return {
        {"pairing.updated",
         R"({"sessionId":"s1","state":"active","stage":"handshake","updatedAtMs":5,"ts":6})", 0,
         RealtimeTopic::Pairing},
        {"pairing.verification_required",
         R"({"sessionId":"s1","kind":"verification","code":"123456","peerId":"p1"})", 1,
         RealtimeTopic::Pairing},
        {"pairing.complete",
         R"({"sessionId":"s1","state":"done","stage":"complete","peerId":"p1","updatedAtMs":5,"ts":6})",
         3, RealtimeTopic::Pairing},
        {"pairing.failed", R"({"sessionId":"s1","error":"e","reason":"timeout"})", 2,
         RealtimeTopic::Pairing},
        {"peers.changed", R"({"peers":[)" + peer + "]}", 4, RealtimeTopic::Peers},
        {"peers.nameUpdated", R"({"peerId":"p1","deviceName":"Desk"})", 5, RealtimeTopic::Peers},
        {"peers.connectionChanged", R"({"peerId":"p1","connected":false})", 6,
         RealtimeTopic::Peers},
        {"paired-devices.changed", R"({"peerId":"p1","connected":false})", 7,
         RealtimeTopic::PairedDevices},
        {"clipboard.new_content", R"({"entryId":"e1","preview":"hello","origin":"remote"})", 8,
         RealtimeTopic::Clipboard},
        {"clipboard.incoming_pending",
         R"({"entryId":"e1","attemptId":"a1","fromDevice":"p1","totalBytes":10,"filenames":["a.txt"]})",
         9, RealtimeTopic::Clipboard},
        {"clipboard.receive_attempt_state_changed",
         R"({"entryId":"e1","attemptId":"a1","state":"completed"})", 10, RealtimeTopic::Clipboard},
        {"file-transfer.status_changed", R"({"transferId":"t1","status":"completed"})", 11,
         RealtimeTopic::FileTransfer},
        {"file-transfer.progress",
         R"({"transferId":"t1","entryId":"e1","attemptId":"a1","peerId":"p1","direction":"receiving","bytesTransferred":5,"totalBytes":10})",
         12, RealtimeTopic::FileTransfer},
    };
}

}  // namespace zq_daemon_client::ws_bridge::testing
