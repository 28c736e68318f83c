#include "zq_daemon_client/realtime/router.hpp"

#include <array>

namespace zq_daemon_client::ws_bridge {

namespace log = zq_observability::log;
namespace contract = zq_daemon_contract;
using zq_observability::Span;

namespace {

constexpr std::array<std::string_view, 13> kEventTypes = {
    "pairing.updated",
    "pairing.verification_required",
    "pairing.complete",
    "pairing.failed",
    "peers.changed",
    "peers.nameUpdated",
    "peers.connectionChanged",
    "paired-devices.changed",
    "clipboard.new_content",
    "clipboard.incoming_pending",
    "clipboard.receive_attempt_state_changed",
    "file-transfer.status_changed",
    "file-transfer.progress",
};

// What every router log line carries about the frame.
struct FrameContext {
    const Span& span;
    std::string_view topic;
    std::string_view type;
    std::string_view frame_session;  // empty when the frame had none
};

template <class T>
std::optional<T> decode(const contract::DaemonWsEvent& event, const FrameContext& frame,
                        std::string_view payload_type) {
    auto record = contract::read_event_payload<T>(event);
    if (!record) {
        log::warn(frame.span, kLogTarget, "failed to decode websocket payload",
                  {{"event", "bridge.decode_failed"},
                   {"source_topic", frame.topic},
                   {"source_event_type", frame.type},
                   {"session_id", frame.frame_session},
                   {"payload_type", payload_type},
                   {"error", record.error()}});
        return std::nullopt;
    }
    return std::move(*record);
}

void decoded(const FrameContext& frame, std::string_view session_id, std::string_view payload_type,
             log::Fields record_fields) {
    if (!zq_observability::enabled(log::Level::debug, kLogTarget)) return;
    // The record's own fields follow the common ones; the log API takes one flat list.
    std::vector<log::Field> fields = {{"event", "bridge.payload_decoded"},
                                      {"source_topic", frame.topic},
                                      {"source_event_type", frame.type},
                                      {"session_id", session_id},
                                      {"payload_type", payload_type}};
    fields.insert(fields.end(), record_fields.begin(), record_fields.end());
    zq_observability::Event record{log::Level::debug,
                                   kLogTarget,
                                   "decoded websocket payload",
                                   std::span<const log::Field>(fields),
                                   frame.span ? &frame.span : nullptr,
                                   std::source_location::current()};
    zq_observability::detail::dispatch(record);
}

void routed(const FrameContext& frame, std::string_view session_id, std::string_view payload_kind,
            const RoutedBridgeEvent& event) {
    log::debug(frame.span, kLogTarget, "daemon websocket bridge routed event",
               {{"event", "bridge.route_succeeded"},
                {"source_topic", frame.topic},
                {"source_event_type", frame.type},
                {"session_id", session_id},
                {"payload_kind", payload_kind},
                {"routed_event_class", routed_event_class(event)}});
}

std::optional<RoutedBridgeEvent> route_verification(const FrameContext& frame,
                                                    contract::PairingVerificationPayload p) {
    decoded(frame, p.session_id, "PairingVerificationPayload",
            {{"kind", p.kind},
             {"has_peer_id", p.peer_id.has_value()},
             {"has_code", p.code.has_value()},
             {"has_local_fingerprint", p.local_fingerprint.has_value()},
             {"has_peer_fingerprint", p.peer_fingerprint.has_value()}});
    RoutedBridgeEvent event;
    if (p.kind == "verification") {
        event = PairingVerificationRequired{p.session_id, p.peer_id,           p.device_name,
                                            p.code,       p.local_fingerprint, p.peer_fingerprint};
    } else if (p.kind == "verifying" || p.kind == "request") {
        event = PairingUpdated{p.session_id, p.kind, p.peer_id, p.device_name};
    } else if (p.kind == "complete") {
        event = PairingComplete{p.session_id, p.peer_id, p.device_name};
    } else if (p.kind == "failed") {
        event = PairingFailed{p.session_id, p.error.value_or("pairing failed")};
    } else {
        log::warn(frame.span, kLogTarget, "websocket event kind has no registered route",
                  {{"event", "bridge.route_unsupported"},
                   {"source_event_type", frame.type},
                   {"source_topic", frame.topic},
                   {"session_id", frame.frame_session},
                   {"kind", p.kind},
                   {"dropped", true}});
        return std::nullopt;
    }
    routed(frame, p.session_id, p.kind, event);
    return event;
}

}  // namespace

std::optional<RoutedBridgeEvent> route_daemon_ws_event(contract::DaemonWsEvent event,
                                                       const Span& span) {
    const std::string frame_session = event.session_id.value_or("");
    const FrameContext frame{span, event.topic, event.type, frame_session};
    log::debug(span, kLogTarget, "received daemon websocket event",
               {{"event", "bridge.ws_event_received"},
                {"source_topic", frame.topic},
                {"source_event_type", frame.type},
                {"session_id", frame_session}});

    std::size_t which = kEventTypes.size();
    for (std::size_t i = 0; i < kEventTypes.size(); ++i) {
        if (kEventTypes[i] == event.type) {
            which = i;
            break;
        }
    }

    switch (which) {
        case 0:    // pairing.updated
        case 2: {  // pairing.complete
            auto p = decode<contract::PairingSessionChangedPayload>(event, frame,
                                                                    "PairingSessionChangedPayload");
            if (!p) return std::nullopt;
            decoded(frame, p->session_id, "PairingSessionChangedPayload",
                    {{"stage", p->stage},
                     {"has_peer_id", p->peer_id.has_value()},
                     {"has_device_name", p->device_name.has_value()}});
            RoutedBridgeEvent out;
            if (which == 0)
                out = PairingUpdated{p->session_id, p->stage, p->peer_id, p->device_name};
            else
                out = PairingComplete{p->session_id, p->peer_id, p->device_name};
            routed(frame, p->session_id, p->stage, out);
            return out;
        }
        case 1: {  // pairing.verification_required
            auto p = decode<contract::PairingVerificationPayload>(event, frame,
                                                                  "PairingVerificationPayload");
            if (!p) return std::nullopt;
            return route_verification(frame, std::move(*p));
        }
        case 3: {  // pairing.failed
            auto p = decode<contract::PairingFailurePayload>(event, frame, "PairingFailurePayload");
            if (!p) return std::nullopt;
            decoded(frame, p->session_id, "PairingFailurePayload", {});
            RoutedBridgeEvent out = PairingFailed{p->session_id, p->reason};
            routed(frame, p->session_id, "", out);
            return out;
        }
        case 4: {  // peers.changed
            auto p =
                decode<contract::PeersChangedFullPayload>(event, frame, "PeersChangedFullPayload");
            if (!p) return std::nullopt;
            decoded(frame, frame_session, "PeersChangedFullPayload",
                    {{"peer_count", p->peers.size()}});
            PeersChanged changed;
            changed.peers.reserve(p->peers.size());
            for (auto& peer : p->peers)
                changed.peers.push_back(
                    {std::move(peer.peer_id), std::move(peer.device_name), peer.connected});
            RoutedBridgeEvent out = std::move(changed);
            routed(frame, frame_session, "", out);
            return out;
        }
        case 5: {  // peers.nameUpdated
            auto p =
                decode<contract::PeerNameUpdatedPayload>(event, frame, "PeerNameUpdatedPayload");
            if (!p) return std::nullopt;
            decoded(frame, frame_session, "PeerNameUpdatedPayload",
                    {{"peer_id", p->peer_id}, {"has_device_name", !p->device_name.empty()}});
            RoutedBridgeEvent out = PeersNameUpdated{p->peer_id, p->device_name};
            routed(frame, frame_session, "", out);
            return out;
        }
        case 6: {  // peers.connectionChanged
            auto p = decode<contract::PeerConnectionChangedPayload>(event, frame,
                                                                    "PeerConnectionChangedPayload");
            if (!p) return std::nullopt;
            decoded(frame, frame_session, "PeerConnectionChangedPayload",
                    {{"peer_id", p->peer_id},
                     {"connected", p->connected},
                     {"has_device_name", p->device_name.has_value()}});
            RoutedBridgeEvent out =
                PeersConnectionChanged{p->peer_id, p->device_name, p->connected};
            routed(frame, frame_session, "", out);
            return out;
        }
        case 7: {  // paired-devices.changed
            auto p = decode<contract::SpaceMembersChangedPayload>(event, frame,
                                                                  "SpaceMembersChangedPayload");
            if (!p) return std::nullopt;
            decoded(frame, frame_session, "SpaceMembersChangedPayload",
                    {{"peer_id", p->peer_id}, {"has_device_name", p->device_name.has_value()}});
            RoutedBridgeEvent out = SpaceMembersChanged{
                {SpaceMemberEntry{std::nullopt, p->peer_id, p->device_name.value_or("")}}};
            routed(frame, frame_session, "", out);
            return out;
        }
        case 8: {  // clipboard.new_content
            auto p = decode<contract::ClipboardPayload>(event, frame, "ClipboardPayload");
            if (!p) return std::nullopt;
            decoded(frame, frame_session, "ClipboardPayload",
                    {{"entry_id", p->entry_id},
                     {"origin", p->origin},
                     {"preview_len", p->preview.size()}});
            RoutedBridgeEvent out = ClipboardNewContent{std::move(*p)};
            routed(frame, frame_session, "", out);
            return out;
        }
        case 9: {  // clipboard.incoming_pending
            auto p =
                decode<contract::IncomingPendingPayload>(event, frame, "IncomingPendingPayload");
            if (!p) return std::nullopt;
            decoded(frame, frame_session, "IncomingPendingPayload",
                    {{"entry_id", p->entry_id}, {"filename_count", p->filenames.size()}});
            RoutedBridgeEvent out = ClipboardIncomingPending{std::move(*p)};
            routed(frame, frame_session, "", out);
            return out;
        }
        case 10: {  // clipboard.receive_attempt_state_changed: frequent, routed without logs
            auto p = decode<contract::ReceiveAttemptStatePayload>(event, frame,
                                                                  "ReceiveAttemptStatePayload");
            if (!p) return std::nullopt;
            return ClipboardReceiveAttemptStateChanged{std::move(*p)};
        }
        case 11: {  // file-transfer.status_changed
            auto p = decode<contract::StatusChangedPayload>(event, frame, "StatusChangedPayload");
            if (!p) return std::nullopt;
            // An absent entry is left out rather than logged as empty text.
            if (p->entry_id)
                decoded(frame, frame_session, "StatusChangedPayload",
                        {{"transfer_id", p->transfer_id},
                         {"entry_id", *p->entry_id},
                         {"status", p->status}});
            else
                decoded(frame, frame_session, "StatusChangedPayload",
                        {{"transfer_id", p->transfer_id}, {"status", p->status}});
            RoutedBridgeEvent out = FileTransferStatusChanged{std::move(*p)};
            routed(frame, frame_session, "", out);
            return out;
        }
        case 12: {  // file-transfer.progress
            auto p = decode<contract::FileTransferProgressPayload>(event, frame,
                                                                   "FileTransferProgressPayload");
            if (!p) return std::nullopt;
            decoded(frame, frame_session, "FileTransferProgressPayload",
                    {{"transfer_id", p->transfer_id},
                     {"peer_id", p->peer_id},
                     {"bytes_transferred", p->bytes_transferred}});
            RoutedBridgeEvent out = FileTransferProgress{std::move(*p)};
            routed(frame, frame_session, "", out);
            return out;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace zq_daemon_client::ws_bridge
