// One connection of the bridge: session token, TCP, handshake, subscribe, then the read loop.

#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/url/parse.hpp>
#include <zq_daemon_client/http/transport.hpp>
#include <zq_daemon_client/session.hpp>

#include "log_fields.hpp"
#include "ws_connection.hpp"
#include "zq_daemon_client/realtime/bridge.hpp"
#include "zq_daemon_client/realtime/router.hpp"

namespace zq_daemon_client::ws_bridge {

namespace asio = boost::asio;
namespace log = zq_observability::log;
using namespace asio::experimental::awaitable_operators;
using zq_observability::Span;

namespace {

struct WsEndpoint {
    std::string host;  // for the TCP connection (no brackets)
    std::string port;
    std::string host_header;  // the authority without user information
    std::string target;       // path and query
};

bool valid_header_value(std::string_view value) {
    return std::ranges::none_of(
        value, [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; });
}

// Completes when the signal fires; losing a `||` race cancels its wait instead.
asio::awaitable<void> until_cancelled(const CancelSignal& cancel) {
    auto executor = co_await asio::this_coro::executor;
    auto timer =
        std::make_shared<asio::steady_timer>(executor, asio::steady_timer::time_point::max());
    CancelSubscription watch(
        cancel, [timer, executor] { asio::post(executor, [timer] { timer->cancel(); }); });
    if (!cancel.is_cancelled()) co_await timer->async_wait(asio::as_tuple(asio::use_awaitable));
}

}  // namespace

asio::awaitable<zq::Status<ChainError>> DaemonWsBridge::connect_and_process(
    const DaemonConnectionInfo& connection, const std::vector<std::string>& topics,
    const CancelSignal& cancel, const Span& span) {
    auto executor = co_await asio::this_coro::executor;
    log::info(
        span, kLogTarget, "starting daemon websocket bridge connection",
        {{"event", "bridge.connect_started"}, {"topics", log::DebugText{render_list(topics)}}});

    // Exit must never wait on a connection step, so cancellation ends every one of them.
    auto cancelled_end = [&]() -> zq::Status<ChainError> {
        log::info(span, kLogTarget, "daemon websocket bridge cancelled",
                  {{"event", "bridge.cancelled"}});
        set_bridge_state(BridgeState::Disconnected, span);
        return zq::ok();
    };

    auto client = http::HttpClient::build();
    if (!client)
        co_return zq::fail(
            ChainError("failed to build local daemon HTTP client for websocket authentication",
                       ChainError(client.error())));

    auto snapshot = connection_state_->snapshot();
    if (!snapshot) co_return zq::fail(ChainError("daemon connection info is not available"));

    // The session token goes out in clear: only ever to this machine.
    if (auto parsed = boost::urls::parse_uri(connection.ws_url); parsed) {
        std::string host(parsed->host_address());
        if (!host.empty() && !http::is_loopback_host(host))
            co_return zq::fail(
                ChainError("refusing to send the session token to daemon websocket host " + host +
                           ": the connection is not encrypted and the host is not loopback"));
    }

    std::optional<zq::Result<std::string, ChainError>> token;
    {
        auto raced = co_await (ensure_session_token(**client, connection_state_, *snapshot,
                                                    snapshot->connection.pid) ||
                               until_cancelled(cancel));
        if (raced.index() == 1 || cancel.is_cancelled()) co_return cancelled_end();
        token.emplace(std::move(std::get<0>(raced)));
    }
    if (!*token) co_return zq::fail(std::move(*token).error());
    log::debug(span, kLogTarget, "acquired daemon websocket session token",
               {{"event", "bridge.session_token_acquired"}, {"daemon_pid", connection.pid}});

    // The handshake request, then the address it goes to.
    auto parsed = boost::urls::parse_uri(connection.ws_url);
    if (!parsed || (parsed->scheme() != "ws" && parsed->scheme() != "wss"))
        co_return zq::fail(ChainError("failed to build daemon websocket client request"));
    const std::string authorization = "Session " + **token;
    if (!valid_header_value(authorization))
        co_return zq::fail(ChainError("invalid HTTP header value"));

    WsEndpoint endpoint;
    endpoint.host = std::string(parsed->host_address());
    if (endpoint.host.empty()) co_return zq::fail(ChainError("daemon websocket url missing host"));
    if (parsed->has_port()) {
        if (parsed->port_number() == 0 && parsed->port() != "0")
            co_return zq::fail(ChainError("invalid daemon websocket url " + connection.ws_url));
        endpoint.port = std::string(parsed->port());
    } else if (parsed->scheme() == "ws") {
        endpoint.port = "80";
    } else if (parsed->scheme() == "wss") {
        endpoint.port = "443";
    } else {
        co_return zq::fail(ChainError("daemon websocket url missing port"));
    }
    endpoint.host_header = std::string(parsed->encoded_host_and_port());
    endpoint.target = std::string(parsed->encoded_path());
    if (endpoint.target.empty()) endpoint.target = "/";
    if (parsed->has_query()) endpoint.target += "?" + std::string(parsed->encoded_query());

    auto ws = std::make_shared<WsConnection>(executor);
    CancelSubscription watch(cancel,
                             [ws, executor] { asio::post(executor, [ws] { ws->abort(); }); });

    if (auto connected = co_await ws->connect(endpoint.host, endpoint.port); !connected) {
        if (cancel.is_cancelled()) co_return cancelled_end();
        co_return zq::fail(
            ChainError("failed to open daemon tcp socket " + endpoint.host + ":" + endpoint.port,
                       connected.error()));
    }
    log::debug(
        span, kLogTarget, "connected daemon websocket tcp socket",
        {{"event", "bridge.tcp_connected"}, {"host", endpoint.host}, {"port", endpoint.port}});

    if (auto shaken = co_await ws->handshake(endpoint.host_header, endpoint.target, authorization);
        !shaken) {
        if (cancel.is_cancelled()) co_return cancelled_end();
        co_return zq::fail(ChainError("failed to connect daemon websocket at " + connection.ws_url,
                                      shaken.error()));
    }
    log::info(span, kLogTarget, "daemon websocket handshake completed",
              {{"event", "bridge.ws_connected"}, {"ws_url", connection.ws_url}});

    set_bridge_state(BridgeState::Subscribing, span);
    if (auto sent = co_await ws->send_text(subscribe_request_text(topics)); !sent) {
        if (cancel.is_cancelled()) co_return cancelled_end();
        co_return zq::fail(ChainError("failed to subscribe daemon websocket topics", sent.error()));
    }
    set_bridge_state(BridgeState::Ready, span);
    log::info(span, kLogTarget, "daemon realtime bridge subscribed",
              {{"event", "bridge.subscribed"},
               {"topics", log::DebugText{render_list(topics)}},
               {"topics_count", topics.size()}});

    for (;;) {
        if (cancel.is_cancelled()) co_return cancelled_end();
        auto item = co_await ws->read();
        if (cancel.is_cancelled()) co_return cancelled_end();
        switch (item.kind) {
            case WsReadItem::Kind::StreamEnd:
                log::info(span, kLogTarget, "daemon websocket stream ended",
                          {{"event", "bridge.ws_closed"}, {"close_kind", "stream_end"}});
                set_bridge_state(BridgeState::Degraded, span);
                co_return zq::ok();
            case WsReadItem::Kind::CloseFrame:
                log::info(span, kLogTarget, "daemon websocket closed by peer",
                          {{"event", "bridge.ws_closed"}, {"close_kind", "close_frame"}});
                set_bridge_state(BridgeState::Degraded, span);
                co_return zq::ok();
            case WsReadItem::Kind::Error:
                set_bridge_state(BridgeState::Degraded, span);
                log::warn(span, kLogTarget, "daemon websocket read failed",
                          {{"event", "bridge.ws_read_failed"}, {"error", item.text}});
                co_return zq::fail(ChainError(item.text));
            case WsReadItem::Kind::Ignored:
                continue;
            case WsReadItem::Kind::Text: {
                auto event = zq_daemon_contract::parse_daemon_ws_event(item.text);
                if (!event) {
                    log::warn(span, kLogTarget, "failed to parse daemon websocket event",
                              {{"event", "bridge.event_parse_failed"}, {"error", event.error()}});
                    continue;
                }
                if (auto routed = route_daemon_ws_event(std::move(*event), span))
                    co_await dispatch_to_subscribers(std::move(*routed), span);
                continue;
            }
        }
    }
}

}  // namespace zq_daemon_client::ws_bridge
