#pragma once
// When a window of the application comes to the front, the daemon is told it is a good moment to
// reconnect to the other devices. Fire and forget: one request, at most two seconds.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <memory>
#include <zq_daemon_client/http/query.hpp>

namespace zq_shell::app {

enum class ConnectivityReason { foreground, system_wake, network_changed };
const char* reason_text(ConnectivityReason reason);

// POST /presence/opportunity with {"reason": …}.
boost::asio::awaitable<zq::Status<zq_daemon_client::DaemonClientError>>
send_connectivity_opportunity(const zq_daemon_client::DaemonQueryClient& client,
                              ConnectivityReason reason);

// The task the window-event handler spawns on each focus gain; logs one debug line on failure or
// time-out, nothing on success.
void notify_connectivity_opportunity(
    const boost::asio::any_io_executor& executor,
    std::shared_ptr<const zq_daemon_client::DaemonQueryClient> client, ConnectivityReason reason,
    std::chrono::milliseconds limit = std::chrono::seconds(2));

}  // namespace zq_shell::app
