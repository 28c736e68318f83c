#include "bridge_subscriber/bridge_subscriber.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <zq_observability/log.hpp>

namespace zq_shell::bridge_subscriber {

namespace asio = boost::asio;
namespace log = zq_observability::log;
namespace wsb = zq_daemon_client::ws_bridge;

namespace {
constexpr std::string_view kTarget = "zq_shell::bridge_subscriber";

void request_device_sync_refresh(const DeviceSyncRefresh& refresh) {
    if (!refresh) return;
    if (refresh() == DeviceSyncRefreshResult::ChannelClosed)
        log::warn(kTarget, "Device sync menu refresh unavailable", {{"error", "channel closed"}});
}
}  // namespace

wsb::CancelSignal cancel_signal_for(const zq_desktop::task_registry::CancellationToken& token) {
    wsb::CancelSignal signal;
    token.subscribe([signal] { signal.cancel(); });
    return signal;
}

void handle_bridge_event(const wsb::RoutedBridgeEvent& event, activity_hud::ActivityHudEmitter& hud,
                         const DeviceSyncRefresh& refresh) {
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, wsb::PeersChanged> ||
                          std::is_same_v<E, wsb::PeersNameUpdated> ||
                          std::is_same_v<E, wsb::SpaceMembersChanged>) {
                request_device_sync_refresh(refresh);
            } else if constexpr (std::is_same_v<E, wsb::ClipboardIncomingPending>) {
                const auto& p = e.payload;
                hud.apply_incoming_pending(p.entry_id, p.attempt_id, p.from_device, p.total_bytes,
                                           p.filenames);
            } else if constexpr (std::is_same_v<E, wsb::ClipboardReceiveAttemptStateChanged>) {
                const auto& p = e.payload;
                hud.apply_receive_attempt_state(p.entry_id, p.attempt_id, p.state);
            } else if constexpr (std::is_same_v<E, wsb::FileTransferStatusChanged>) {
                const auto& p = e.payload;
                hud.apply_transfer_status(p.transfer_id, p.status, p.entry_id, p.attempt_id,
                                          p.reason);
            } else if constexpr (std::is_same_v<E, wsb::FileTransferProgress>) {
                const auto& p = e.payload;
                hud.apply_transfer_progress(p.transfer_id, p.peer_id, p.entry_id, p.attempt_id,
                                            p.direction, p.bytes_transferred, p.total_bytes);
            }
            // Everything else (new content, connection changes, pairing) is not ours.
        },
        event);
}

asio::awaitable<void> register_bridge_subscribers(
    std::shared_ptr<wsb::DaemonWsBridge> bridge, wsb::CancelSignal cancel,
    std::shared_ptr<activity_hud::ActivityHudEmitter> hud, DeviceSyncRefresh refresh) {
    auto events = bridge->subscribe(
        "activity_hud", {wsb::RealtimeTopic::FileTransfer, wsb::RealtimeTopic::Clipboard,
                         wsb::RealtimeTopic::Peers, wsb::RealtimeTopic::PairedDevices});
    // Started only now, so that its first subscription already holds these topics.
    wsb::DaemonWsBridge::start(bridge, std::move(cancel));
    while (auto event = co_await events.receive()) handle_bridge_event(*event, *hud, refresh);
}

void start_bridge_subscribers(std::shared_ptr<wsb::DaemonWsBridge> bridge,
                              const zq_desktop::task_registry::CancellationToken& token,
                              std::shared_ptr<activity_hud::ActivityHudEmitter> hud,
                              DeviceSyncRefresh refresh) {
    auto executor = bridge->executor();
    asio::co_spawn(executor,
                   register_bridge_subscribers(std::move(bridge), cancel_signal_for(token),
                                               std::move(hud), std::move(refresh)),
                   asio::detached);
}

}  // namespace zq_shell::bridge_subscriber
