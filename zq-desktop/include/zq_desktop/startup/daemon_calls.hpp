#pragma once
// The daemon calls the cold-launch actions make, over the shared request pipeline. Failures are
// the pipeline's error texts; the actions only log them.

#include <boost/asio/awaitable.hpp>
#include <optional>
#include <string>
#include <zq/result.hpp>
#include <zq_daemon_client/http/query.hpp>
#include <zq_daemon_contract/encryption.hpp>

namespace zq_desktop::startup {

struct StartupSettings {
    std::string startup_mode;  // "normal", "silent" or "lightweight"
    bool restore_last_entry_on_startup = false;
};

// GET /settings, as far as the start-up reads it.
boost::asio::awaitable<zq::Result<StartupSettings, std::string>> fetch_startup_settings(
    const zq_daemon_client::DaemonQueryClient& client);

// GET /encryption/state.
boost::asio::awaitable<
    zq::Result<zq_daemon_contract::api::dto::encryption::EncryptionStateResponse, std::string>>
fetch_encryption_state(const zq_daemon_client::DaemonQueryClient& client);

// GET /search/query with an empty query, limit 1, offset 0: the newest entry's id, none when the
// history is empty.
boost::asio::awaitable<zq::Result<std::optional<std::string>, std::string>> newest_entry_id(
    const zq_daemon_client::DaemonQueryClient& client);

// POST /clipboard/capture-current.
boost::asio::awaitable<zq::Status<std::string>> capture_current_clipboard(
    const zq_daemon_client::DaemonQueryClient& client);

// POST /clipboard/restore/{entry id}; "." and ".." are refused before anything is sent.
boost::asio::awaitable<zq::Status<std::string>> restore_clipboard_entry(
    const zq_daemon_client::DaemonQueryClient& client, const std::string& entry_id);

}  // namespace zq_desktop::startup
