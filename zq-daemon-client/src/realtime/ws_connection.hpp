#pragma once
// One client WebSocket over plain TCP. The WebSocket library stays inside ws_connection.cpp (it is
// expensive to compile); the bridge sees only this small interface.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <memory>
#include <string>
#include <zq/result.hpp>

#include "zq_daemon_client/error.hpp"

namespace zq_daemon_client::ws_bridge {

struct WsReadItem {
    enum class Kind { Text, CloseFrame, StreamEnd, Error, Ignored };
    Kind kind = Kind::Ignored;
    std::string text;  // Text: the frame; Error: the WebSocket layer's error text
};

class WsConnection {
  public:
    // All operations must run on `executor` (a strand): the connection is not thread-safe.
    explicit WsConnection(boost::asio::any_io_executor executor);
    ~WsConnection();
    WsConnection(const WsConnection&) = delete;
    WsConnection& operator=(const WsConnection&) = delete;

    // Resolves the host and tries its addresses in turn. The error carries the system's cause.
    boost::asio::awaitable<zq::Status<ChainError>> connect(const std::string& host,
                                                           const std::string& port);
    // The RFC 6455 opening handshake with exactly these header fields, in this order: Host,
    // Connection, Upgrade, Sec-WebSocket-Version, Sec-WebSocket-Key, Authorization.
    boost::asio::awaitable<zq::Status<ChainError>> handshake(const std::string& host_header,
                                                             const std::string& target,
                                                             const std::string& authorization);
    boost::asio::awaitable<zq::Status<ChainError>> send_text(const std::string& text);
    boost::asio::awaitable<WsReadItem> read();

    // Closes the socket at once (no close frame): every pending operation fails.
    void abort();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zq_daemon_client::ws_bridge
