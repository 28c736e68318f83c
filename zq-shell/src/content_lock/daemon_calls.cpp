#include "content_lock/daemon_calls.hpp"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <zq_json/read.hpp>

namespace zq_shell::commands::content_lock {

namespace asio = boost::asio;
using zq_daemon_client::http::CallPayload;
using zq_daemon_client::http::Method;

asio::awaitable<zq::Result<ProfileRecoveryResponse, DaemonClientError>> fetch_profile_recovery(
    DaemonQueryClient client) {
    co_return co_await zq_daemon_client::http::call_enveloped<ProfileRecoveryResponse>(
        client, Method::Get, kRecoveryPath);
}

asio::awaitable<zq::Result<EncryptionStateResponse, DaemonClientError>> fetch_encryption_state(
    DaemonQueryClient client) {
    co_return co_await zq_daemon_client::http::call_enveloped<EncryptionStateResponse>(
        client, Method::Get, kEncryptionStatePath);
}

zq::Result<bool, std::string> read_auto_unlock_enabled(const boost::json::value& settings) {
    if (!settings.is_object())
        return zq::fail(std::string("invalid type: expected struct SettingsDto"));
    const auto* security = settings.as_object().if_contains("security");
    if (security == nullptr || security->is_null()) return false;
    if (!security->is_object())
        return zq::fail(
            std::string("invalid type for `security`: expected struct SecuritySettings"));
    const auto* enabled = security->as_object().if_contains("autoUnlockEnabled");
    if (enabled == nullptr || enabled->is_null()) return false;
    if (!enabled->is_bool())
        return zq::fail(
            std::string("invalid type for `security.autoUnlockEnabled`: expected a boolean"));
    return enabled->as_bool();
}

asio::awaitable<zq::Result<bool, DaemonClientError>> fetch_auto_unlock_enabled(
    DaemonQueryClient client) {
    auto document = co_await zq_daemon_client::http::call_enveloped_document(client, Method::Get,
                                                                             kSettingsPath);
    if (!document) co_return zq::fail(std::move(document).error());
    auto enabled = read_auto_unlock_enabled(document->root);
    if (!enabled)
        co_return zq::fail(zq_daemon_client::http::decode_failure(kSettingsPath, enabled.error()));
    co_return *enabled;
}

asio::awaitable<zq::Result<bool, DaemonClientError>> request_keyring_unlock(
    DaemonQueryClient client) {
    auto document = co_await zq_daemon_client::http::call_enveloped_document(client, Method::Post,
                                                                             kKeyringUnlockPath);
    if (!document) co_return zq::fail(std::move(document).error());
    co_return zq_daemon_contract::api::dto::encryption::keyring_unlock_succeeded(document->root);
}

asio::awaitable<zq::Status<DaemonClientError>> request_passphrase_unlock(DaemonQueryClient client,
                                                                         std::string passphrase) {
    // The passphrase goes into this body and nowhere else: no log line, no error text.
    std::string body = boost::json::serialize(boost::json::object{{"passphrase", passphrase}});
    auto document = co_await zq_daemon_client::http::call_enveloped_document(
        client, Method::Post, kPassphraseUnlockPath, CallPayload::json(std::move(body)));
    if (!document) co_return zq::fail(std::move(document).error());
    co_return zq::ok();
}

}  // namespace zq_shell::commands::content_lock
