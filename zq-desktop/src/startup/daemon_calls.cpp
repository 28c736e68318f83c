#include "zq_desktop/startup/daemon_calls.hpp"

namespace zq_desktop::startup {
namespace asio = boost::asio;
namespace http = zq_daemon_client::http;
using http::Method;

asio::awaitable<zq::Result<StartupSettings, std::string>> fetch_startup_settings(
    const zq_daemon_client::DaemonQueryClient& client) {
    using R = zq::Result<StartupSettings, std::string>;
    const std::string path = "/settings";
    auto document = co_await http::call_enveloped_document(client, Method::Get, path);
    if (!document) co_return R(zq::fail(document.error().display()));
    auto decode = [&](const std::string& reason) {
        return R(zq::fail(http::decode_failure(path, reason).display()));
    };
    const auto* general =
        document->root.is_object() ? document->root.get_object().if_contains("general") : nullptr;
    if (general == nullptr || !general->is_object()) co_return decode("missing field `general`");
    const auto& g = general->get_object();
    StartupSettings settings;
    const auto* mode = g.if_contains("startupMode");
    if (mode == nullptr || !mode->is_string()) co_return decode("missing field `startupMode`");
    settings.startup_mode = std::string(mode->get_string());
    if (settings.startup_mode != "normal" && settings.startup_mode != "silent" &&
        settings.startup_mode != "lightweight") {
        co_return decode("unknown variant `" + settings.startup_mode +
                         "`, expected one of `normal`, `silent`, `lightweight`");
    }
    const auto* restore = g.if_contains("restoreLastEntryOnStartup");
    if (restore == nullptr || !restore->is_bool()) {
        co_return decode("missing field `restoreLastEntryOnStartup`");
    }
    settings.restore_last_entry_on_startup = restore->get_bool();
    co_return R(std::move(settings));
}

asio::awaitable<
    zq::Result<zq_daemon_contract::api::dto::encryption::EncryptionStateResponse, std::string>>
fetch_encryption_state(const zq_daemon_client::DaemonQueryClient& client) {
    using R =
        zq::Result<zq_daemon_contract::api::dto::encryption::EncryptionStateResponse, std::string>;
    auto state = co_await http::call_enveloped<
        zq_daemon_contract::api::dto::encryption::EncryptionStateResponse>(client, Method::Get,
                                                                           "/encryption/state");
    if (!state) co_return R(zq::fail(state.error().display()));
    co_return R(*state);
}

asio::awaitable<zq::Result<std::optional<std::string>, std::string>> newest_entry_id(
    const zq_daemon_client::DaemonQueryClient& client) {
    using R = zq::Result<std::optional<std::string>, std::string>;
    const std::string path = "/search/query";
    std::vector<std::pair<std::string, std::string>> query;
    query.emplace_back(std::string("query"), std::string());
    query.emplace_back(std::string("limit"), std::string("1"));
    query.emplace_back(std::string("offset"), std::string("0"));
    auto document = co_await http::call_enveloped_document(
        client, Method::Get, path, http::CallPayload::params(std::move(query)));
    if (!document) co_return R(zq::fail(document.error().display()));
    const auto* items =
        document->root.is_object() ? document->root.get_object().if_contains("items") : nullptr;
    if (items == nullptr || !items->is_array()) {
        co_return R(zq::fail(http::decode_failure(path, "missing field `items`").display()));
    }
    if (items->get_array().empty()) co_return R(std::optional<std::string>{});
    const auto& first = items->get_array().front();
    const auto* id = first.is_object() ? first.get_object().if_contains("entryId") : nullptr;
    if (id == nullptr || !id->is_string()) {
        co_return R(zq::fail(http::decode_failure(path, "missing field `entryId`").display()));
    }
    co_return R(std::optional<std::string>(std::string(id->get_string())));
}

asio::awaitable<zq::Status<std::string>> capture_current_clipboard(
    const zq_daemon_client::DaemonQueryClient& client) {
    auto reply =
        co_await http::call_enveloped_document(client, Method::Post, "/clipboard/capture-current");
    if (!reply) co_return zq::Status<std::string>(zq::fail(reply.error().display()));
    co_return zq::Status<std::string>(zq::ok());
}

asio::awaitable<zq::Status<std::string>> restore_clipboard_entry(
    const zq_daemon_client::DaemonQueryClient& client, const std::string& entry_id) {
    auto segment = http::encode_path_segment(entry_id);
    if (!segment) co_return zq::Status<std::string>(zq::fail(segment.error().message()));
    auto reply =
        co_await http::call_status_only(client, Method::Post, "/clipboard/restore/" + *segment);
    if (!reply) co_return zq::Status<std::string>(zq::fail(reply.error().display()));
    co_return zq::Status<std::string>(zq::ok());
}

}  // namespace zq_desktop::startup
