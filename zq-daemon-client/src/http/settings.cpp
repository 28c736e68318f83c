#include "zq_daemon_client/http/settings.hpp"

namespace zq_daemon_client::http {

namespace asio = boost::asio;
namespace contract = zq_daemon_contract;

namespace {
constexpr const char* kPath = "/settings";
}

asio::awaitable<zq::Result<contract::SettingsDto, DaemonClientError>> fetch_daemon_settings(
    const DaemonQueryClient& client) {
    auto data = co_await call_enveloped_document(client, Method::Get, kPath);
    if (!data) co_return zq::fail(std::move(data).error());
    auto settings = contract::read_settings_dto(*data);
    if (!settings) co_return zq::fail(decode_failure(kPath, settings.error()));
    co_return std::move(*settings);
}

asio::awaitable<zq::Result<contract::SettingsUpdateResultDto, DaemonClientError>>
update_daemon_settings(const DaemonQueryClient& client, contract::SettingsPatchDto patch) {
    auto body = contract::write_settings_patch_dto(patch);
    auto payload = CallPayload::json(std::move(body));
    auto data = co_await call_enveloped_document(client, Method::Put, kPath, std::move(payload));
    if (!data) co_return zq::fail(std::move(data).error());
    auto result = contract::read_settings_update_result_dto(*data);
    if (!result) co_return zq::fail(decode_failure(kPath, result.error()));
    co_return *result;
}

}  // namespace zq_daemon_client::http
