#include "zq_daemon_client/realtime/events.hpp"

#include <array>
#include <boost/json.hpp>

namespace zq_daemon_client::ws_bridge {

namespace {
constexpr std::array<std::string_view, 6> kTopicNames = {
    "pairing", "peers", "paired-devices", "setup", "clipboard", "file-transfer",
};
constexpr std::array<std::string_view, 13> kEventClasses = {
    "PairingUpdated",
    "PairingVerificationRequired",
    "PairingFailed",
    "PairingComplete",
    "PeersChanged",
    "PeersNameUpdated",
    "PeersConnectionChanged",
    "SpaceMembersChanged",
    "ClipboardNewContent",
    "ClipboardIncomingPending",
    "ClipboardReceiveAttemptStateChanged",
    "FileTransferStatusChanged",
    "FileTransferProgress",
};
static_assert(std::variant_size_v<RoutedBridgeEvent> == kEventClasses.size());
}  // namespace

std::string_view topic_name(RealtimeTopic topic) {
    return kTopicNames.at(static_cast<std::size_t>(topic));
}

std::optional<RealtimeTopic> topic_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kTopicNames.size(); ++i)
        if (kTopicNames[i] == name) return static_cast<RealtimeTopic>(i);
    return std::nullopt;
}

std::string subscribe_request_text(const std::vector<std::string>& topic_names) {
    // Key order matters to the daemon's log readers: action first, then topics.
    boost::json::array topics;
    for (const auto& name : topic_names) topics.emplace_back(name);
    boost::json::object request;
    request["action"] = "subscribe";
    request["topics"] = std::move(topics);
    return boost::json::serialize(request);
}

RealtimeTopic event_topic(const RoutedBridgeEvent& event) {
    switch (event.index()) {
        case 0:
        case 1:
        case 2:
        case 3:
            return RealtimeTopic::Pairing;
        case 4:
        case 5:
        case 6:
            return RealtimeTopic::Peers;
        case 7:
            return RealtimeTopic::PairedDevices;
        case 8:
        case 9:
        case 10:
            return RealtimeTopic::Clipboard;
        default:
            return RealtimeTopic::FileTransfer;
    }
}

bool is_terminal(const RoutedBridgeEvent& event) {
    return std::holds_alternative<PairingFailed>(event);
}

std::string_view routed_event_class(const RoutedBridgeEvent& event) {
    return kEventClasses.at(event.index());
}

}  // namespace zq_daemon_client::ws_bridge
