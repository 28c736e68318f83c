#include "bridge_subscriber/setup.hpp"

#include "activity_hud/actions.hpp"
#include "activity_hud/tracing_listener.hpp"

namespace zq_shell::bridge_subscriber {

RealtimeServices start_realtime_services(
    const boost::asio::any_io_executor& runtime,
    zq_daemon_client::SharedConnectionState connection_state,
    const zq_desktop::task_registry::CancellationToken& registry_token,
    DeviceSyncRefresh refresh_device_sync) {
    auto clock = std::make_shared<activity_hud::MonotonicHudClock>();
    auto hud = activity_hud::ActivityHudEmitter::create(
        clock, std::make_shared<activity_hud::TracingHudListener>());
    {
        // Nothing in this build offers cancel or dismiss to the user: the actions exist but are
        // released at once.
        activity_hud::ActivityHudActions released(runtime, hud, connection_state);
    }
    hud->set_listener(std::make_shared<activity_hud::TracingHudListener>());
    activity_hud::start_hud_sweeper(runtime, hud);

    auto bridge =
        zq_daemon_client::ws_bridge::DaemonWsBridge::create(runtime, std::move(connection_state));
    start_bridge_subscribers(bridge, registry_token, hud, std::move(refresh_device_sync));
    return {std::move(hud), std::move(bridge)};
}

}  // namespace zq_shell::bridge_subscriber
