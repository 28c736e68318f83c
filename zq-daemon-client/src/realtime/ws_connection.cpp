// The bridge's WebSocket client on Boost.Beast (client role, no TLS, no compression).

#include "ws_connection.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

namespace zq_daemon_client::ws_bridge {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct WsConnection::Impl {
    explicit Impl(const asio::any_io_executor& executor) : executor(executor), ws(executor) {}
    asio::any_io_executor executor;
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
};

WsConnection::WsConnection(asio::any_io_executor executor)
    : impl_(std::make_unique<Impl>(executor)) {}

WsConnection::~WsConnection() = default;

asio::awaitable<zq::Status<ChainError>> WsConnection::connect(const std::string& host,
                                                              const std::string& port) {
    tcp::resolver resolver(impl_->executor);
    auto [resolve_ec, endpoints] =
        co_await resolver.async_resolve(host, port, asio::as_tuple(asio::use_awaitable));
    if (resolve_ec) co_return zq::fail(ChainError(resolve_ec.message()));
    auto& socket = beast::get_lowest_layer(impl_->ws).socket();
    auto [connect_ec, endpoint] =
        co_await asio::async_connect(socket, endpoints, asio::as_tuple(asio::use_awaitable));
    if (connect_ec) co_return zq::fail(ChainError(connect_ec.message()));
    co_return zq::ok();
}

asio::awaitable<zq::Status<ChainError>> WsConnection::handshake(const std::string& host_header,
                                                                const std::string& target,
                                                                const std::string& authorization) {
    // The daemon expects exactly these handshake fields in this order: rebuild the library's
    // request around its fresh random key.
    impl_->ws.set_option(websocket::stream_base::decorator(
        [host_header, authorization](websocket::request_type& request) {
            std::string key(request[http::field::sec_websocket_key]);
            static_cast<http::fields&>(request).clear();
            request.insert(http::field::host, host_header);
            request.insert(http::field::connection, "Upgrade");
            request.insert(http::field::upgrade, "websocket");
            request.insert(http::field::sec_websocket_version, "13");
            request.insert(http::field::sec_websocket_key, key);
            request.insert(http::field::authorization, authorization);
        }));
    auto [ec] = co_await impl_->ws.async_handshake(host_header, target,
                                                   asio::as_tuple(asio::use_awaitable));
    if (ec) co_return zq::fail(ChainError(ec.message()));
    co_return zq::ok();
}

asio::awaitable<zq::Status<ChainError>> WsConnection::send_text(const std::string& text) {
    impl_->ws.text(true);
    auto [ec, n] =
        co_await impl_->ws.async_write(asio::buffer(text), asio::as_tuple(asio::use_awaitable));
    if (ec) co_return zq::fail(ChainError(ec.message()));
    co_return zq::ok();
}

asio::awaitable<WsReadItem> WsConnection::read() {
    impl_->buffer.clear();
    auto [ec, n] =
        co_await impl_->ws.async_read(impl_->buffer, asio::as_tuple(asio::use_awaitable));
    if (ec == websocket::error::closed) co_return WsReadItem{WsReadItem::Kind::CloseFrame, {}};
    if (ec == asio::error::eof || ec == http::error::end_of_stream)
        co_return WsReadItem{WsReadItem::Kind::StreamEnd, {}};
    if (ec) co_return WsReadItem{WsReadItem::Kind::Error, ec.message()};
    if (!impl_->ws.got_text()) co_return WsReadItem{WsReadItem::Kind::Ignored, {}};
    co_return WsReadItem{WsReadItem::Kind::Text, beast::buffers_to_string(impl_->buffer.data())};
}

void WsConnection::abort() {
    beast::error_code ignored;
    beast::get_lowest_layer(impl_->ws).socket().close(ignored);
}

}  // namespace zq_daemon_client::ws_bridge
