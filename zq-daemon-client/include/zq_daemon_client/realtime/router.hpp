#pragma once
// Turns one parsed daemon frame into at most one typed event. Synchronous, stateless, never fails:
// frames it cannot route are logged (without their values) and dropped.

#include <optional>
#include <zq_daemon_contract/realtime_events.hpp>
#include <zq_observability/log.hpp>

#include "zq_daemon_client/realtime/events.hpp"

namespace zq_daemon_client::ws_bridge {

inline constexpr std::string_view kLogTarget = "zq_daemon_client::ws_bridge";

std::optional<RoutedBridgeEvent> route_daemon_ws_event(
    zq_daemon_contract::DaemonWsEvent event,
    const zq_observability::Span& span = zq_observability::Span());

}  // namespace zq_daemon_client::ws_bridge
