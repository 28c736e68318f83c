#include "zq_daemon_client/queries.hpp"

#include <boost/json.hpp>

namespace zq_daemon_client {

namespace asio = boost::asio;
namespace contract = zq_daemon_contract;
namespace encryption = zq_daemon_contract::api::dto::encryption;
using http::CallPayload;
using http::Method;

asio::awaitable<zq::Result<std::vector<contract::SpaceMemberDto>, DaemonClientError>>
list_paired_devices(const DaemonQueryClient& client) {
    co_return co_await http::call_enveloped<std::vector<contract::SpaceMemberDto>>(
        client, Method::Get, "/paired-devices");
}

asio::awaitable<zq::Result<encryption::EncryptionStateResponse, DaemonClientError>>
fetch_encryption_state(const DaemonQueryClient& client) {
    co_return co_await http::call_enveloped<encryption::EncryptionStateResponse>(
        client, Method::Get, "/encryption/state");
}

asio::awaitable<zq::Result<encryption::ProfileRecoveryResponse, DaemonClientError>>
fetch_profile_recovery(const DaemonQueryClient& client) {
    co_return co_await http::call_enveloped<encryption::ProfileRecoveryResponse>(
        client, Method::Get, "/encryption/recovery");
}

asio::awaitable<zq::Result<bool, DaemonClientError>> request_keyring_unlock(
    const DaemonQueryClient& client) {
    auto data = co_await http::call_enveloped_document(client, Method::Post, "/encryption/unlock");
    if (!data) co_return zq::fail(std::move(data).error());
    co_return encryption::keyring_unlock_succeeded(data->root);
}

std::string MemberCallError::display() const {
    if (path_error) return path_error->message();
    if (client_error) return client_error->display();
    return {};
}

asio::awaitable<zq::Result<contract::MemberSyncPreferencesDto, MemberCallError>>
fetch_member_sync_preferences(const DaemonQueryClient& client, std::string peer_id) {
    auto path = http::member_sync_preferences_path(peer_id);
    if (!path) co_return zq::fail(MemberCallError{path.error(), std::nullopt});
    auto reply = co_await http::call_enveloped<contract::MemberSyncPreferencesDto>(
        client, Method::Get, *path);
    if (!reply) co_return zq::fail(MemberCallError{std::nullopt, reply.error()});
    co_return *reply;
}

asio::awaitable<zq::Result<contract::MemberSyncResultDto, MemberCallError>>
update_member_sync_preferences(const DaemonQueryClient& client, std::string peer_id,
                               contract::MemberSyncPreferencesPatchDto patch) {
    auto path = http::member_sync_preferences_path(peer_id);
    if (!path) co_return zq::fail(MemberCallError{path.error(), std::nullopt});
    auto body = boost::json::serialize(contract::write_member_sync_preferences_patch_dto(patch));
    auto payload = CallPayload::json(std::move(body));
    auto reply = co_await http::call_enveloped<contract::MemberSyncResultDto>(
        client, Method::Patch, *path, std::move(payload));
    if (!reply) co_return zq::fail(MemberCallError{std::nullopt, reply.error()});
    co_return *reply;
}

}  // namespace zq_daemon_client
