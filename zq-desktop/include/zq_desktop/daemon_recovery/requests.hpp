#pragma once
// Asking a daemon to bring itself back into service after the shell started or restarted it: the
// keyring unlock of its encrypted content, and the retry of its lifecycle boot. Both reach whatever
// daemon the client's connection state names, reuse its session-token cache, write no log line and
// never retry.

#include <boost/asio/awaitable.hpp>
#include <zq/result.hpp>
#include <zq_daemon_client/http/query.hpp>

namespace zq_desktop::daemon_recovery {

using zq_daemon_client::DaemonClientError;
using zq_daemon_client::DaemonQueryClient;

// POST /encryption/unlock: the daemon's verdict, `data.success` when that is a boolean, else true.
boost::asio::awaitable<zq::Result<bool, DaemonClientError>> unlock_encryption_via_daemon(
    const DaemonQueryClient& client);

// POST /lifecycle/retry: any 2xx is success; the reply body is not read.
boost::asio::awaitable<zq::Status<DaemonClientError>> retry_daemon_lifecycle(
    const DaemonQueryClient& client);

// The background recovery after a successful daemon restart: unlock, then the lifecycle retry
// whatever the unlock gave. Only logs.
boost::asio::awaitable<void> recover_after_daemon_restart(
    zq_daemon_client::SharedConnectionState connection);

// The recovery of a cold launch: unlock, and the lifecycle retry only after a successful unlock.
boost::asio::awaitable<void> recover_after_cold_launch(
    zq_daemon_client::SharedConnectionState connection, std::string span = {});

}  // namespace zq_desktop::daemon_recovery
