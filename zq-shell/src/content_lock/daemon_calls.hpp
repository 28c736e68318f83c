#pragma once
// The daemon routes behind the content lock, each one call through the shared request pipeline
// (connection, session token, status check, envelope).

#include <boost/asio/awaitable.hpp>
#include <string>
#include <zq/result.hpp>
#include <zq_daemon_client/http/query.hpp>
#include <zq_daemon_contract/encryption.hpp>

namespace zq_shell::commands::content_lock {

using zq_daemon_client::DaemonClientError;
using zq_daemon_client::DaemonQueryClient;
using zq_daemon_contract::api::dto::encryption::EncryptionStateResponse;
using zq_daemon_contract::api::dto::encryption::ProfileRecoveryResponse;

inline constexpr const char* kRecoveryPath = "/encryption/recovery";
inline constexpr const char* kEncryptionStatePath = "/encryption/state";
inline constexpr const char* kSettingsPath = "/settings";
inline constexpr const char* kKeyringUnlockPath = "/encryption/unlock";
inline constexpr const char* kPassphraseUnlockPath = "/encryption/unlock-with-passphrase";

// GET /encryption/recovery.
boost::asio::awaitable<zq::Result<ProfileRecoveryResponse, DaemonClientError>>
fetch_profile_recovery(DaemonQueryClient client);

// GET /encryption/state.
boost::asio::awaitable<zq::Result<EncryptionStateResponse, DaemonClientError>>
fetch_encryption_state(DaemonQueryClient client);

// GET /settings, of which only `security.autoUnlockEnabled` matters here: false when the section
// or the member is absent or null; any other non-boolean shape is a Decode error.
boost::asio::awaitable<zq::Result<bool, DaemonClientError>> fetch_auto_unlock_enabled(
    DaemonQueryClient client);

// POST /encryption/unlock without a body. The reply's `data` may be anything: its boolean member
// `success` says whether the keyring held a usable key, and every other shape counts as success.
boost::asio::awaitable<zq::Result<bool, DaemonClientError>> request_keyring_unlock(
    DaemonQueryClient client);

// POST /encryption/unlock-with-passphrase with {"passphrase": …}, the text sent as given. Any 2xx
// reply with a readable envelope is success; its `data` is not looked at.
boost::asio::awaitable<zq::Status<DaemonClientError>> request_passphrase_unlock(
    DaemonQueryClient client, std::string passphrase);

// Whether `security.autoUnlockEnabled` is on in a settings document (the envelope's `data`), or the
// reason it can't be read.
zq::Result<bool, std::string> read_auto_unlock_enabled(const boost::json::value& settings);

}  // namespace zq_shell::commands::content_lock
