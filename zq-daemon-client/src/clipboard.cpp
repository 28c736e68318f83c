#include "zq_daemon_client/clipboard.hpp"

namespace zq_daemon_client {

namespace asio = boost::asio;
namespace contract = zq_daemon_contract;
using http::CallPayload;
using http::Method;

std::string EntryCallError::display() const {
    if (path_error) return path_error->message();
    if (client_error) return client_error->display();
    return {};
}

namespace clipboard {

asio::awaitable<zq::Result<contract::CaptureCurrentClipboardResponse, DaemonClientError>>
capture_current_clipboard(const DaemonQueryClient& client) {
    co_return co_await http::call_enveloped<contract::CaptureCurrentClipboardResponse>(
        client, Method::Post, "/clipboard/capture-current");
}

asio::awaitable<zq::Status<EntryCallError>> restore_clipboard_entry(const DaemonQueryClient& client,
                                                                    std::string entry_id) {
    auto segment = http::encode_path_segment(entry_id);
    if (!segment) co_return zq::fail(EntryCallError{segment.error(), std::nullopt});
    std::string path = "/clipboard/restore/" + *segment;
    auto reply = co_await http::call_status_only(client, Method::Post, std::move(path));
    if (!reply) co_return zq::fail(EntryCallError{std::nullopt, reply.error()});
    co_return zq::ok();
}

asio::awaitable<zq::Result<contract::CancelEntryReceiveResponse, EntryCallError>>
cancel_entry_receive(const DaemonQueryClient& client, std::string entry_id,
                     contract::CancelEntryReceiveRequest request) {
    auto segment = http::encode_path_segment(entry_id);
    if (!segment) co_return zq::fail(EntryCallError{segment.error(), std::nullopt});
    auto path = "/clipboard/entries/" + *segment + "/receive/cancel";
    auto body = contract::write_cancel_entry_receive_request(request);
    auto payload = CallPayload::json(std::move(body));
    auto reply = co_await http::call_enveloped<contract::CancelEntryReceiveResponse>(
        client, Method::Post, std::move(path), std::move(payload));
    if (!reply) co_return zq::fail(EntryCallError{std::nullopt, reply.error()});
    co_return std::move(*reply);
}

}  // namespace clipboard

namespace config {

asio::awaitable<zq::Result<contract::ExportConfigResponse, DaemonClientError>>
request_config_export(const DaemonQueryClient& client, contract::ExportConfigRequest request) {
    auto body = contract::write_export_config_request(request);
    auto payload = CallPayload::json(std::move(body));
    co_return co_await http::call_enveloped<contract::ExportConfigResponse>(
        client, Method::Post, "/config/export", std::move(payload));
}

asio::awaitable<zq::Result<contract::PreviewImportResponse, DaemonClientError>>
request_config_import_preview(const DaemonQueryClient& client,
                              contract::PreviewImportRequest request) {
    auto payload = CallPayload::json(contract::write_preview_import_request(request));
    co_return co_await http::call_enveloped<contract::PreviewImportResponse>(
        client, Method::Post, "/config/import/preview", std::move(payload));
}

asio::awaitable<zq::Result<contract::ImportConfigResponse, DaemonClientError>>
request_config_import(const DaemonQueryClient& client, contract::ImportConfigRequest request) {
    auto payload = CallPayload::json(contract::write_import_config_request(request));
    co_return co_await http::call_enveloped<contract::ImportConfigResponse>(
        client, Method::Post, "/config/import", std::move(payload));
}

}  // namespace config

namespace setup_v2 {

asio::awaitable<zq::Result<contract::SetupStateResponse, DaemonClientError>> fetch_setup_state(
    const DaemonQueryClient& client) {
    co_return co_await http::call_enveloped<contract::SetupStateResponse>(client, Method::Get,
                                                                          "/v2/setup/state");
}

}  // namespace setup_v2

}  // namespace zq_daemon_client
