#pragma once
// The connection-record reader in the shape the daemon client's connection loader takes, and the
// conversion between this component's error chain and the client's.

#include <zq_daemon_client/connection.hpp>
#include <zq_daemon_client/error.hpp>

#include "zq_daemon_process/chained_error.hpp"

namespace zq_daemon_process {

// Reads "daemon.conn" from the application data folder on every call.
zq_daemon_client::DaemonConnReader daemon_conn_reader();

zq_daemon_client::ChainError to_client_error(const ChainedError& error);
ChainedError from_client_error(const zq_daemon_client::ChainError& error);

}  // namespace zq_daemon_process
