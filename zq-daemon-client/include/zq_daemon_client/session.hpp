#pragma once
// Exchanging the daemon's bearer token for a session token, and the shell's cache rule for it.

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <zq/result.hpp>
#include <zq_daemon_contract/session.hpp>

#include "zq_daemon_client/connection.hpp"
#include "zq_daemon_client/error.hpp"
#include "zq_daemon_client/http/transport.hpp"

namespace zq_daemon_client {

inline constexpr std::string_view kGuiClientType = "gui";

// POST {base_url}/auth/connect with "Bearer <token>" and {"clientType", "pid"}. No retry.
boost::asio::awaitable<zq::Result<zq_daemon_contract::SessionTokenResponse, ChainError>>
exchange_session_token(const http::HttpClient& client, const DaemonConnectionInfo& connection,
                       std::string_view client_type, std::uint32_t pid);

// The cached token of the snapshot's generation while it has more than 30 s left; otherwise a new
// exchange (client type "gui"), cached for 300 s if the generation is still current.
boost::asio::awaitable<zq::Result<std::string, ChainError>> ensure_session_token(
    const http::HttpClient& client, const SharedConnectionState& state,
    const ConnectionSnapshot& snapshot, std::uint32_t pid);

}  // namespace zq_daemon_client
