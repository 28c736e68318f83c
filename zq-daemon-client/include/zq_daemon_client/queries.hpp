#pragma once
// Daemon queries of the query module: paired devices, encryption state, profile recovery, the
// keyring unlock, and a member's sync preferences.

#include <boost/asio/awaitable.hpp>
#include <string>
#include <vector>
#include <zq/result.hpp>
#include <zq_daemon_contract/encryption.hpp>
#include <zq_daemon_contract/member.hpp>
#include <zq_daemon_contract/paired_devices.hpp>

#include "zq_daemon_client/http/query.hpp"

namespace zq_daemon_client {

// GET "/paired-devices": the members in the daemon's order.
boost::asio::awaitable<
    zq::Result<std::vector<zq_daemon_contract::SpaceMemberDto>, DaemonClientError>>
list_paired_devices(const DaemonQueryClient& client);

// GET "/encryption/state".
boost::asio::awaitable<zq::Result<zq_daemon_contract::api::dto::encryption::EncryptionStateResponse,
                                  DaemonClientError>>
fetch_encryption_state(const DaemonQueryClient& client);

// GET "/encryption/recovery".
boost::asio::awaitable<zq::Result<zq_daemon_contract::api::dto::encryption::ProfileRecoveryResponse,
                                  DaemonClientError>>
fetch_profile_recovery(const DaemonQueryClient& client);

// POST "/encryption/unlock": whether the session was unlocked from the system keyring.
boost::asio::awaitable<zq::Result<bool, DaemonClientError>> request_keyring_unlock(
    const DaemonQueryClient& client);

// GET and PATCH "/member/{id}/sync-preferences". An identifier that cannot be a path segment
// ("." or "..") fails before anything is sent, as a ChainError.
struct MemberCallError {
    std::optional<ChainError> path_error;
    std::optional<DaemonClientError> client_error;
    std::string display() const;
};
boost::asio::awaitable<zq::Result<zq_daemon_contract::MemberSyncPreferencesDto, MemberCallError>>
fetch_member_sync_preferences(const DaemonQueryClient& client, std::string peer_id);
boost::asio::awaitable<zq::Result<zq_daemon_contract::MemberSyncResultDto, MemberCallError>>
update_member_sync_preferences(const DaemonQueryClient& client, std::string peer_id,
                               zq_daemon_contract::MemberSyncPreferencesPatchDto patch);

}  // namespace zq_daemon_client
