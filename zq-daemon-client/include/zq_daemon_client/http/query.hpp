#pragma once
// The request pipeline every native daemon call goes through: connection, session token,
// authorised request, status check, then the reply envelope or the daemon's error body.

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <zq/result.hpp>
#include <zq_daemon_contract/envelope.hpp>

#include "zq_daemon_client/connection.hpp"
#include "zq_daemon_client/error.hpp"
#include "zq_daemon_client/http/transport.hpp"

namespace zq_daemon_client::http {

// The failure of every pipeline call. Its texts carry the route path, never a token.
struct DaemonClientError {
    enum class Kind { NotConnected, Auth, Transport, Status, Decode };

    Kind kind = Kind::NotConnected;
    std::string path;                 // the route path as given, without base URL or query
    std::string error;                // Auth: the session failure's outermost message
    HttpError source;                 // Transport, Decode
    unsigned status = 0;              // Status
    std::optional<std::string> code;  // Status: the daemon's error code
    std::string message;              // Status: the daemon's message or the raw body

    static DaemonClientError not_connected();
    static DaemonClientError auth(std::string path, std::string error);
    static DaemonClientError transport(std::string path, HttpError source);
    static DaemonClientError status_error(std::string path, unsigned status,
                                          std::optional<std::string> code, std::string message);
    static DaemonClientError decode(std::string path, HttpError source);

    std::string display() const;
    // The variant and its fields by name, for logs and test output.
    std::string debug() const;
    // Transport and Decode expose their HTTP client error as cause.
    const HttpError* cause() const;
};
std::ostream& operator<<(std::ostream& out, const DaemonClientError& error);

// The handle every native daemon call goes through. Copies share the HTTP client and the state.
class DaemonQueryClient {
  public:
    // Client type "gui" with a newly built HTTP client (no time-outs).
    static zq::Result<DaemonQueryClient, std::string> create(SharedConnectionState state);
    DaemonQueryClient(std::shared_ptr<const HttpClient> client, SharedConnectionState state,
                      std::string client_type = "gui");

    const HttpClient& http() const { return *client_; }
    const std::shared_ptr<const HttpClient>& http_handle() const { return client_; }
    const SharedConnectionState& state() const { return state_; }
    const std::string& client_type() const { return client_type_; }

  private:
    std::shared_ptr<const HttpClient> client_;
    SharedConnectionState state_;
    std::string client_type_;
};

// A request ready to be completed and sent: base URL + path with "Authorization: Session <token>".
// Client type "gui" uses the cached token; any other type exchanges a new one for each request.
boost::asio::awaitable<zq::Result<HttpRequest, ChainError>> authorized_request(
    const HttpClient& client, const SharedConnectionState& state, Method method,
    std::string_view path, std::string_view client_type, std::uint32_t pid);

// What a call carries besides method and path: a JSON body (sent with Content-Type
// application/json) or URL query parameters (form-encoded), or nothing.
struct CallPayload {
    std::optional<std::string> json_body;
    std::vector<std::pair<std::string, std::string>> query;

    static CallPayload none() { return {}; }
    static CallPayload json(std::string body) { return {std::move(body), {}}; }
    static CallPayload params(std::vector<std::pair<std::string, std::string>> query) {
        return {std::nullopt, std::move(query)};
    }
};

// Names and values percent-encoded, a blank as "+", pairs joined with "&".
std::string form_encode(const std::vector<std::pair<std::string, std::string>>& pairs);

// Steps shared by both call forms: everything up to and including the status check. On success
// the 2xx body text (a body that could not be read gives Decode when `need_body`).
boost::asio::awaitable<zq::Result<std::string, DaemonClientError>> call_for_body(
    const DaemonQueryClient& client, Method method, std::string path, CallPayload payload,
    bool need_body);

// The enveloped call, leaving `data` as a parsed document for a reader of the caller's choice.
boost::asio::awaitable<zq::Result<zq_json::Document, DaemonClientError>> call_enveloped_document(
    const DaemonQueryClient& client, Method method, std::string path,
    CallPayload payload = CallPayload::none());

// The enveloped call: the envelope's `data` read as T.
template <class T>
boost::asio::awaitable<zq::Result<T, DaemonClientError>> call_enveloped(
    const DaemonQueryClient& client, Method method, std::string path,
    CallPayload payload = CallPayload::none()) {
    auto document = co_await call_enveloped_document(client, method, path, std::move(payload));
    if (!document) co_return zq::fail(std::move(document).error());
    auto value = zq_json::from_json<T>(*document);
    if (!value)
        co_return zq::fail(DaemonClientError::decode(
            std::move(path),
            HttpError{
                HttpError::Kind::Decode, "error decoding response body: " + value.error(), {}}));
    co_return std::move(*value);
}

// The status-only call: success for any 2xx reply; the body is neither read nor decoded.
boost::asio::awaitable<zq::Status<DaemonClientError>> call_status_only(
    const DaemonQueryClient& client, Method method, std::string path,
    CallPayload payload = CallPayload::none());

// The Decode error for a path from a reader's failure text.
DaemonClientError decode_failure(std::string path, const std::string& reason);

// Percent-encodes one dynamic path segment; "." and ".." are refused.
zq::Result<std::string, ChainError> encode_path_segment(std::string_view text);

// "/member/" + encoded id + "/sync-preferences".
zq::Result<std::string, ChainError> member_sync_preferences_path(std::string_view peer_id);

}  // namespace zq_daemon_client::http

namespace zq_daemon_client {
using http::DaemonClientError;
using http::DaemonQueryClient;
}  // namespace zq_daemon_client
