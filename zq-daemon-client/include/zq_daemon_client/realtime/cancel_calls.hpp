#pragma once
// The two daemon calls that stop an incoming transfer, as the activity HUD's cancel action makes
// them. Each answers the daemon's `outcome` text.

#include <boost/asio/awaitable.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <zq/result.hpp>

#include "zq_daemon_client/http/query.hpp"

namespace zq_daemon_client::ws_bridge {

// POST /clipboard/entries/{entry_id}/receive/cancel with {"attemptId"} (no reason).
boost::asio::awaitable<zq::Result<std::string, DaemonClientError>> cancel_entry_receive(
    const DaemonQueryClient& client, std::string entry_id, std::string attempt_id);

// POST /clipboard/cancel-transfer/{transfer_id} with {"reason"}.
boost::asio::awaitable<zq::Result<std::string, DaemonClientError>> cancel_file_transfer(
    const DaemonQueryClient& client, std::string transfer_id, std::string reason);

}  // namespace zq_daemon_client::ws_bridge
