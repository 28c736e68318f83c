#pragma once
// The stand-in daemon's HTTP + WebSocket server. The HTTP library stays inside server.cpp.

#include <boost/asio/io_context.hpp>
#include <cstdint>
#include <memory>
#include <string>

namespace fake_daemon {

class State;
class Routes;

class Server {
  public:
    Server(boost::asio::io_context& io, State& state, const Routes& api, const Routes& control);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds and starts accepting; returns the bound port. Throws on failure to bind.
    std::uint16_t listen(const std::string& host, std::uint16_t port);
    // Stops accepting and closes every open connection.
    void stop();

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace fake_daemon
