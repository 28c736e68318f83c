#pragma once
// The daemon's realtime event frames and the payload records the shell decodes from them, plus the
// two cancel calls the activity HUD makes about an incoming transfer.
//
// Reading is strict (zq-json rules): unknown keys are ignored, a missing required key, a repeated
// key or a value of the wrong JSON type fails the whole record. Error texts name fields and types,
// never values: clipboard text must not reach a log through a decode failure.

#include <boost/json/value.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <zq/result.hpp>
#include <zq_json/document.hpp>
#include <zq_json/read.hpp>
#include <zq_json/traits.hpp>

#include "zq_daemon_contract/clipboard.hpp"
#include "zq_daemon_contract/member.hpp"

namespace zq_daemon_contract {

// One text frame of the daemon's WebSocket.
struct DaemonWsEvent {
    std::string topic;
    std::string type;
    std::optional<std::string> session_id;
    std::int64_t ts = 0;
    boost::json::value payload;

    // Not part of the wire record: JSON pointers (relative to `payload`) of keys that occurred
    // more than once inside the payload, so that payload readers can refuse them.
    std::vector<std::string> payload_repeated_keys;
};
BOOST_DESCRIBE_STRUCT(DaemonWsEvent, (), (topic, type, session_id, ts, payload))

// Parses one frame. The error is the reader's text, which never quotes a value.
zq::Result<DaemonWsEvent, std::string> parse_daemon_ws_event(std::string_view text);

// ---- payload records -------------------------------------------------------------------------

struct PairingSessionChangedPayload {
    std::string session_id;
    std::string state;
    std::string stage;
    std::optional<std::string> peer_id;
    std::optional<std::string> device_name;
    std::int64_t updated_at_ms = 0;
    std::int64_t ts = 0;
    friend bool operator==(const PairingSessionChangedPayload&,
                           const PairingSessionChangedPayload&) = default;
};
BOOST_DESCRIBE_STRUCT(PairingSessionChangedPayload, (),
                      (session_id, state, stage, peer_id, device_name, updated_at_ms, ts))

struct PairingVerificationPayload {
    std::string session_id;
    std::string kind;
    std::optional<std::string> peer_id;
    std::optional<std::string> device_name;
    std::optional<std::string> code;
    std::optional<std::string> error;
    std::optional<std::string> local_fingerprint;
    std::optional<std::string> peer_fingerprint;
    friend bool operator==(const PairingVerificationPayload&,
                           const PairingVerificationPayload&) = default;
};
BOOST_DESCRIBE_STRUCT(PairingVerificationPayload, (),
                      (session_id, kind, peer_id, device_name, code, error, local_fingerprint,
                       peer_fingerprint))

struct PairingFailurePayload {
    std::string session_id;
    std::optional<std::string> peer_id;
    std::string error;
    std::string reason;
    friend bool operator==(const PairingFailurePayload&, const PairingFailurePayload&) = default;
};
BOOST_DESCRIBE_STRUCT(PairingFailurePayload, (), (session_id, peer_id, error, reason))

// PeerSnapshotDto is the member record's (member.hpp).

struct PeersChangedFullPayload {
    std::vector<PeerSnapshotDto> peers;
    friend bool operator==(const PeersChangedFullPayload&,
                           const PeersChangedFullPayload&) = default;
};
BOOST_DESCRIBE_STRUCT(PeersChangedFullPayload, (), (peers))

struct PeerNameUpdatedPayload {
    std::string peer_id;
    std::string device_name;
    friend bool operator==(const PeerNameUpdatedPayload&, const PeerNameUpdatedPayload&) = default;
};
BOOST_DESCRIBE_STRUCT(PeerNameUpdatedPayload, (), (peer_id, device_name))

struct PeerConnectionChangedPayload {
    std::string peer_id;
    std::optional<std::string> device_name;
    bool connected = false;
    friend bool operator==(const PeerConnectionChangedPayload&,
                           const PeerConnectionChangedPayload&) = default;
};
BOOST_DESCRIBE_STRUCT(PeerConnectionChangedPayload, (), (peer_id, device_name, connected))

struct SpaceMembersChangedPayload {
    std::string peer_id;
    std::optional<std::string> device_name;
    bool connected = false;
    friend bool operator==(const SpaceMembersChangedPayload&,
                           const SpaceMembersChangedPayload&) = default;
};
BOOST_DESCRIBE_STRUCT(SpaceMembersChangedPayload, (), (peer_id, device_name, connected))

struct ClipboardPayload {
    std::string entry_id;
    std::optional<std::string> attempt_id;
    std::string preview;
    std::string origin;
    friend bool operator==(const ClipboardPayload&, const ClipboardPayload&) = default;
};
BOOST_DESCRIBE_STRUCT(ClipboardPayload, (), (entry_id, attempt_id, preview, origin))

struct IncomingPendingPayload {
    std::string entry_id;
    std::optional<std::string> attempt_id;
    std::string from_device;
    std::optional<std::uint64_t> total_bytes;
    std::vector<std::string> filenames;  // absent: empty; null fails
    friend bool operator==(const IncomingPendingPayload&, const IncomingPendingPayload&) = default;
};
BOOST_DESCRIBE_STRUCT(IncomingPendingPayload, (),
                      (entry_id, attempt_id, from_device, total_bytes, filenames))

struct ReceiveAttemptStatePayload {
    std::string entry_id;
    std::string attempt_id;
    std::string state;
    friend bool operator==(const ReceiveAttemptStatePayload&,
                           const ReceiveAttemptStatePayload&) = default;
};
BOOST_DESCRIBE_STRUCT(ReceiveAttemptStatePayload, (), (entry_id, attempt_id, state))

struct StatusChangedPayload {
    std::string transfer_id;
    std::optional<std::string> entry_id;
    std::optional<std::string> attempt_id;
    std::string status;
    std::optional<std::string> reason;
    friend bool operator==(const StatusChangedPayload&, const StatusChangedPayload&) = default;
};
BOOST_DESCRIBE_STRUCT(StatusChangedPayload, (), (transfer_id, entry_id, attempt_id, status, reason))

enum class TransferDirection : std::uint8_t { Sending, Receiving };
BOOST_DESCRIBE_ENUM(TransferDirection, Sending, Receiving)

struct FileTransferProgressPayload {
    std::string transfer_id;
    std::optional<std::string> entry_id;
    std::optional<std::string> attempt_id;
    std::string peer_id;
    TransferDirection direction = TransferDirection::Sending;
    std::uint64_t bytes_transferred = 0;
    std::optional<std::uint64_t> total_bytes;
    friend bool operator==(const FileTransferProgressPayload&,
                           const FileTransferProgressPayload&) = default;
};
BOOST_DESCRIBE_STRUCT(FileTransferProgressPayload, (),
                      (transfer_id, entry_id, attempt_id, peer_id, direction, bytes_transferred,
                       total_bytes))

// ---- the HUD's cancel calls --------------------------------------------------------------------

// The cancel requests and replies are the clipboard and member records' (clipboard.hpp,
// member.hpp).

// Reads a payload record from a frame's payload, refusing keys repeated inside the payload.
template <class T>
zq::Result<T, std::string> read_event_payload(const DaemonWsEvent& event) {
    zq_json::Document payload{event.payload, event.payload_repeated_keys};
    auto read = zq_json::from_json<T>(payload);
    if (!read) return zq::fail(std::move(read).error());
    return std::move(*read);
}

}  // namespace zq_daemon_contract

#define ZQ_REALTIME_DESCRIBED(Type, Module, Rule)                                  \
    template <>                                                                    \
    struct zq_json::described<zq_daemon_contract::Type> : zq_json::type_defaults { \
        static constexpr std::string_view name = #Type;                            \
        static constexpr std::string_view module = Module;                         \
        static constexpr Rename rename = Rule;                                     \
    };

ZQ_REALTIME_DESCRIBED(DaemonWsEvent, "zq_daemon_contract::ws", Rename::CamelCase)
ZQ_REALTIME_DESCRIBED(PairingSessionChangedPayload, "zq_daemon_contract::ws", Rename::CamelCase)
ZQ_REALTIME_DESCRIBED(PairingVerificationPayload, "zq_daemon_contract::ws", Rename::CamelCase)
ZQ_REALTIME_DESCRIBED(PairingFailurePayload, "zq_daemon_contract::ws", Rename::CamelCase)
ZQ_REALTIME_DESCRIBED(PeersChangedFullPayload, "zq_daemon_contract::ws", Rename::CamelCase)
ZQ_REALTIME_DESCRIBED(PeerNameUpdatedPayload, "zq_daemon_contract::ws", Rename::CamelCase)
ZQ_REALTIME_DESCRIBED(PeerConnectionChangedPayload, "zq_daemon_contract::ws", Rename::CamelCase)
ZQ_REALTIME_DESCRIBED(SpaceMembersChangedPayload, "zq_daemon_contract::ws", Rename::CamelCase)
ZQ_REALTIME_DESCRIBED(ClipboardPayload, "zq_daemon_contract::ws", Rename::CamelCase)
ZQ_REALTIME_DESCRIBED(ReceiveAttemptStatePayload, "zq_daemon_contract::ws", Rename::CamelCase)
ZQ_REALTIME_DESCRIBED(StatusChangedPayload, "zq_daemon_contract::ws", Rename::CamelCase)
ZQ_REALTIME_DESCRIBED(FileTransferProgressPayload, "zq_daemon_contract::ws", Rename::CamelCase)
ZQ_REALTIME_DESCRIBED(TransferDirection, "zq_daemon_contract::ws", Rename::LowerCase)

// The file names of a pending notice default to empty when the key is absent.
template <>
struct zq_json::described<zq_daemon_contract::IncomingPendingPayload> : zq_json::type_defaults {
    static constexpr std::string_view name = "IncomingPendingPayload";
    static constexpr std::string_view module = "zq_daemon_contract::ws";
    static constexpr Rename rename = Rename::CamelCase;
    static constexpr std::string_view defaulted_names[] = {"filenames"};
    static constexpr std::span<const std::string_view> defaulted = defaulted_names;
};

#undef ZQ_REALTIME_DESCRIBED
