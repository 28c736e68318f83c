#pragma once
// The set-up step's realtime duties in one call, in their order: the activity HUD (clock, emitter
// with the log listener, the action object built and released, the sweeper), then the bridge and
// the subscriber task that registers "activity_hud" and starts it. Nothing is entered in the task
// registry; only the bridge's run task ends at exit, through the registry's token.

#include <boost/asio/any_io_executor.hpp>
#include <memory>
#include <zq_daemon_client/connection.hpp>
#include <zq_daemon_client/realtime/bridge.hpp>
#include <zq_desktop/task_registry/cancellation.hpp>

#include "activity_hud/emitter.hpp"
#include "bridge_subscriber/bridge_subscriber.hpp"

namespace zq_shell::bridge_subscriber {

struct RealtimeServices {
    std::shared_ptr<activity_hud::ActivityHudEmitter> hud;
    std::shared_ptr<zq_daemon_client::ws_bridge::DaemonWsBridge> bridge;
};

RealtimeServices start_realtime_services(
    const boost::asio::any_io_executor& runtime,
    zq_daemon_client::SharedConnectionState connection_state,
    const zq_desktop::task_registry::CancellationToken& registry_token,
    DeviceSyncRefresh refresh_device_sync);

}  // namespace zq_shell::bridge_subscriber
