#pragma once
// The shell's one consumer of the daemon's realtime events: registers "activity_hud" with the
// bridge, then starts the bridge, then feeds the activity HUD and asks the tray to refresh its
// device-sync submenu when peers change.

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <memory>
#include <zq_daemon_client/realtime/bridge.hpp>
#include <zq_daemon_client/realtime/cancel_signal.hpp>
#include <zq_desktop/task_registry/cancellation.hpp>

#include "activity_hud/emitter.hpp"

namespace zq_shell::bridge_subscriber {

// What the tray's device-sync refresh request came to. The tray owns the request channel; the
// set-up step wires this seam to it.
enum class DeviceSyncRefreshResult {
    Sent,           // a refresh request was queued for the device-sync task
    NoTray,         // the tray (or its device-sync menu) does not exist: nothing to refresh
    ChannelClosed,  // the device-sync task has ended
};
using DeviceSyncRefresh = std::function<DeviceSyncRefreshResult()>;

// A bridge cancellation that follows the task registry's token.
zq_daemon_client::ws_bridge::CancelSignal cancel_signal_for(
    const zq_desktop::task_registry::CancellationToken& token);

// Handles one routed event; exposed so that the event table can be tested on its own.
void handle_bridge_event(const zq_daemon_client::ws_bridge::RoutedBridgeEvent& event,
                         activity_hud::ActivityHudEmitter& hud, const DeviceSyncRefresh& refresh);

// The task body: registration, bridge start, then the event loop until the channel closes.
boost::asio::awaitable<void> register_bridge_subscribers(
    std::shared_ptr<zq_daemon_client::ws_bridge::DaemonWsBridge> bridge,
    zq_daemon_client::ws_bridge::CancelSignal cancel,
    std::shared_ptr<activity_hud::ActivityHudEmitter> hud, DeviceSyncRefresh refresh);

// Spawns register_bridge_subscribers on the bridge's executor with the registry's token; no
// handle is kept.
void start_bridge_subscribers(std::shared_ptr<zq_daemon_client::ws_bridge::DaemonWsBridge> bridge,
                              const zq_desktop::task_registry::CancellationToken& token,
                              std::shared_ptr<activity_hud::ActivityHudEmitter> hud,
                              DeviceSyncRefresh refresh);

}  // namespace zq_shell::bridge_subscriber
