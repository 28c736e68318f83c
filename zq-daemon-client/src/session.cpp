#include "zq_daemon_client/session.hpp"

#include <boost/json.hpp>
#include <zq_daemon_contract/envelope.hpp>

namespace zq_daemon_client {

namespace asio = boost::asio;
using zq_daemon_contract::SessionTokenResponse;

asio::awaitable<zq::Result<SessionTokenResponse, ChainError>> exchange_session_token(
    const http::HttpClient& client, const DaemonConnectionInfo& connection,
    std::string_view client_type, std::uint32_t pid) {
    http::HttpRequest request;
    request.method = http::Method::Post;
    request.url = connection.base_url + "/auth/connect";
    request.headers.emplace_back("Authorization", "Bearer " + connection.token);
    request.headers.emplace_back("Content-Type", "application/json");
    boost::json::object body;
    body["clientType"] = client_type;
    body["pid"] = pid;
    request.body = boost::json::serialize(body);

    auto sent = co_await client.send(std::move(request));
    if (!sent) {
        // A refusal to send the token in clear is a failure of its own, not a network problem.
        if (sent.error().kind == http::HttpError::Kind::Insecure)
            co_return zq::fail(ChainError(sent.error().message));
        co_return zq::fail(ChainError("failed to send session token exchange request",
                                      ChainError(sent.error().message)));
    }
    auto& response = *sent;
    if (response.status >= 200 && response.status <= 299) {
        if (response.body_error)
            co_return zq::fail(ChainError("failed to decode session token exchange response",
                                          ChainError(response.body_error->message)));
        auto decoded = zq_daemon_contract::read_enveloped<SessionTokenResponse>(response.body);
        if (!decoded)
            co_return zq::fail(ChainError("failed to decode session token exchange response",
                                          ChainError(decoded.error())));
        co_return std::move(*decoded);
    }
    std::string text = response.body_error ? std::string() : response.body;
    co_return zq::fail(ChainError("session token exchange failed with status " +
                                  http::status_display(response.status) + ": " + text));
}

asio::awaitable<zq::Result<std::string, ChainError>> ensure_session_token(
    const http::HttpClient& client, const SharedConnectionState& state,
    const ConnectionSnapshot& snapshot, std::uint32_t pid) {
    if (auto cached = state->cached_session_token(snapshot.generation, state->now_secs()))
        co_return std::move(*cached);
    auto exchanged =
        co_await exchange_session_token(client, snapshot.connection, kGuiClientType, pid);
    if (!exchanged) co_return zq::fail(exchanged.error());
    auto expiry = state->now_secs() + DaemonConnectionState::kTokenLifetimeSecs;
    state->store_session_token(snapshot.generation, exchanged->session_token, expiry);
    co_return std::move(exchanged->session_token);
}

}  // namespace zq_daemon_client
