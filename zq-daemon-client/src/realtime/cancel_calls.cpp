#include "zq_daemon_client/realtime/cancel_calls.hpp"

#include <zq_daemon_contract/realtime_events.hpp>

namespace zq_daemon_client::ws_bridge {

namespace asio = boost::asio;
namespace contract = zq_daemon_contract;

namespace {

// A segment that cannot be encoded ("." or "..") never leaves the machine: it fails like a URL
// the client refuses.
DaemonClientError refused_segment(std::string path, const ChainError& error) {
    return DaemonClientError::transport(
        std::move(path), http::HttpError{http::HttpError::Kind::InvalidUrl, error.message(), {}});
}

}  // namespace

asio::awaitable<zq::Result<std::string, DaemonClientError>> cancel_entry_receive(
    const DaemonQueryClient& client, std::string entry_id, std::string attempt_id) {
    auto segment = http::encode_path_segment(entry_id);
    if (!segment)
        co_return zq::fail(
            refused_segment("/clipboard/entries/{id}/receive/cancel", segment.error()));
    auto body = contract::write_cancel_entry_receive_request({std::move(attempt_id), std::nullopt});
    auto reply = co_await http::call_enveloped<contract::CancelEntryReceiveResponse>(
        client, http::Method::Post, "/clipboard/entries/" + *segment + "/receive/cancel",
        http::CallPayload::json(std::move(body)));
    if (!reply) co_return zq::fail(std::move(reply).error());
    co_return std::move(reply->outcome);
}

asio::awaitable<zq::Result<std::string, DaemonClientError>> cancel_file_transfer(
    const DaemonQueryClient& client, std::string transfer_id, std::string reason) {
    auto segment = http::encode_path_segment(transfer_id);
    if (!segment)
        co_return zq::fail(
            refused_segment("/clipboard/cancel-transfer/{transfer_id}", segment.error()));
    auto body = contract::write_cancel_transfer_request({std::move(reason)});
    auto reply = co_await http::call_enveloped<contract::CancelTransferResponse>(
        client, http::Method::Post, "/clipboard/cancel-transfer/" + *segment,
        http::CallPayload::json(std::move(body)));
    if (!reply) co_return zq::fail(std::move(reply).error());
    co_return std::move(reply->outcome);
}

}  // namespace zq_daemon_client::ws_bridge
