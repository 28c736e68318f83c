#pragma once
// The realtime bridge's topics and the typed events its router makes from the daemon's frames.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include <zq_daemon_contract/realtime_events.hpp>

namespace zq_daemon_client::ws_bridge {

enum class RealtimeTopic : std::uint8_t {
    Pairing = 0,
    Peers = 1,
    PairedDevices = 2,
    Setup = 3,
    Clipboard = 4,
    FileTransfer = 5,
};

// "pairing", "peers", "paired-devices", "setup", "clipboard", "file-transfer".
std::string_view topic_name(RealtimeTopic topic);
// The topic of a wire name (exact, case-sensitive).
std::optional<RealtimeTopic> topic_from_name(std::string_view name);

// {"action":"subscribe","topics":[...]} as compact JSON, topics in the order given.
std::string subscribe_request_text(const std::vector<std::string>& topic_names);

struct PairingUpdated {
    std::string session_id;
    std::string stage;
    std::optional<std::string> peer_id;
    std::optional<std::string> device_name;
    friend bool operator==(const PairingUpdated&, const PairingUpdated&) = default;
};

struct PairingVerificationRequired {
    std::string session_id;
    std::optional<std::string> peer_id;
    std::optional<std::string> device_name;
    std::optional<std::string> code;
    std::optional<std::string> local_fingerprint;
    std::optional<std::string> peer_fingerprint;
    friend bool operator==(const PairingVerificationRequired&,
                           const PairingVerificationRequired&) = default;
};

struct PairingFailed {
    std::string session_id;
    std::string reason;
    friend bool operator==(const PairingFailed&, const PairingFailed&) = default;
};

struct PairingComplete {
    std::string session_id;
    std::optional<std::string> peer_id;
    std::optional<std::string> device_name;
    friend bool operator==(const PairingComplete&, const PairingComplete&) = default;
};

struct PeerSummary {
    std::string peer_id;
    std::optional<std::string> device_name;
    bool connected = false;
    friend bool operator==(const PeerSummary&, const PeerSummary&) = default;
};

struct PeersChanged {
    std::vector<PeerSummary> peers;
    friend bool operator==(const PeersChanged&, const PeersChanged&) = default;
};

struct PeersNameUpdated {
    std::string peer_id;
    std::string device_name;
    friend bool operator==(const PeersNameUpdated&, const PeersNameUpdated&) = default;
};

struct PeersConnectionChanged {
    std::string peer_id;
    std::optional<std::string> device_name;
    bool connected = false;
    friend bool operator==(const PeersConnectionChanged&, const PeersConnectionChanged&) = default;
};

struct SpaceMemberEntry {
    // Reserved for a member index; the daemon's change event never fills it.
    std::optional<std::int64_t> index;
    std::string peer_id;
    std::string device_name;  // empty when the event had none
    friend bool operator==(const SpaceMemberEntry&, const SpaceMemberEntry&) = default;
};

struct SpaceMembersChanged {
    std::vector<SpaceMemberEntry> members;
    friend bool operator==(const SpaceMembersChanged&, const SpaceMembersChanged&) = default;
};

struct ClipboardNewContent {
    zq_daemon_contract::ClipboardPayload payload;
    friend bool operator==(const ClipboardNewContent&, const ClipboardNewContent&) = default;
};
struct ClipboardIncomingPending {
    zq_daemon_contract::IncomingPendingPayload payload;
    friend bool operator==(const ClipboardIncomingPending&,
                           const ClipboardIncomingPending&) = default;
};
struct ClipboardReceiveAttemptStateChanged {
    zq_daemon_contract::ReceiveAttemptStatePayload payload;
    friend bool operator==(const ClipboardReceiveAttemptStateChanged&,
                           const ClipboardReceiveAttemptStateChanged&) = default;
};
struct FileTransferStatusChanged {
    zq_daemon_contract::StatusChangedPayload payload;
    friend bool operator==(const FileTransferStatusChanged&,
                           const FileTransferStatusChanged&) = default;
};
struct FileTransferProgress {
    zq_daemon_contract::FileTransferProgressPayload payload;
    friend bool operator==(const FileTransferProgress&, const FileTransferProgress&) = default;
};

// The variant's index is its value on the wire of the logs (0 … 12).
using RoutedBridgeEvent =
    std::variant<PairingUpdated, PairingVerificationRequired, PairingFailed, PairingComplete,
                 PeersChanged, PeersNameUpdated, PeersConnectionChanged, SpaceMembersChanged,
                 ClipboardNewContent, ClipboardIncomingPending, ClipboardReceiveAttemptStateChanged,
                 FileTransferStatusChanged, FileTransferProgress>;

RealtimeTopic event_topic(const RoutedBridgeEvent& event);
// Terminal events are never dropped under back-pressure; only a pairing failure is.
bool is_terminal(const RoutedBridgeEvent& event);
// "PairingUpdated", …, "FileTransferProgress".
std::string_view routed_event_class(const RoutedBridgeEvent& event);

}  // namespace zq_daemon_client::ws_bridge
