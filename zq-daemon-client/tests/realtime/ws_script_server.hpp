#pragma once
// A loopback WebSocket server whose every connection follows a script written by the test: it
// sees the raw upgrade request bytes, then can accept, read, send, close or reset. Scripts run
// on their own threads with blocking calls; the server ends them all when destroyed.

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zq_daemon_client::ws_bridge::testing {

class ScriptedConnection {
  public:
    explicit ScriptedConnection(boost::asio::ip::tcp::socket socket) : ws_(std::move(socket)) {}

    // The upgrade request exactly as it arrived.
    const std::string& read_request() {
        boost::asio::streambuf buffer;
        boost::system::error_code ec;
        boost::asio::read_until(ws_.next_layer(), buffer, "\r\n\r\n", ec);
        raw_request_.assign(boost::asio::buffers_begin(buffer.data()),
                            boost::asio::buffers_end(buffer.data()));
        return raw_request_;
    }
    bool accept() {
        boost::system::error_code ec;
        ws_.accept(boost::asio::buffer(raw_request_), ec);
        return !ec;
    }
    std::string read_text() {
        boost::beast::flat_buffer buffer;
        boost::system::error_code ec;
        ws_.read(buffer, ec);
        if (ec) return {};
        return boost::beast::buffers_to_string(buffer.data());
    }
    void send_text(const std::string& text) {
        boost::system::error_code ec;
        ws_.text(true);
        ws_.write(boost::asio::buffer(text), ec);
    }
    void send_close() {
        boost::system::error_code ec;
        ws_.close(boost::beast::websocket::close_code::normal, ec);
    }
    // Aborts the connection with a TCP reset.
    void reset() {
        boost::system::error_code ec;
        ws_.next_layer().set_option(boost::asio::socket_base::linger(true, 0), ec);
        ws_.next_layer().close(ec);
    }
    // Blocks until the peer goes away (or the server is destroyed).
    void wait_for_peer_close() {
        char byte;
        boost::system::error_code ec;
        while (!ec) ws_.next_layer().read_some(boost::asio::buffer(&byte, 1), ec);
    }
    boost::asio::ip::tcp::socket& socket() { return ws_.next_layer(); }

  private:
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
    std::string raw_request_;
};

class ScriptedWsServer {
  public:
    using Script = std::function<void(ScriptedConnection&, std::size_t index)>;

    explicit ScriptedWsServer(Script script)
        : script_(std::move(script)),
          acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
        accept_next();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~ScriptedWsServer() {
        boost::asio::post(io_, [this] {
            boost::system::error_code ec;
            acceptor_.close(ec);
        });
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            for (auto* socket : open_) {
                boost::system::error_code ec;
                socket->shutdown(boost::asio::socket_base::shutdown_both, ec);
            }
        }
        thread_.join();
        for (auto& t : scripts_) t.join();
    }

    std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
    std::string ws_url() const { return "ws://127.0.0.1:" + std::to_string(port()) + "/ws"; }

    // Waits until `count` connections were accepted.
    bool wait_for_connections(std::size_t count,
                              std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return accepted_ >= count; });
    }
    std::size_t connections() {
        std::lock_guard lock(mutex_);
        return accepted_;
    }
    std::chrono::steady_clock::time_point accepted_at(std::size_t index) {
        std::lock_guard lock(mutex_);
        return accepted_times_.at(index);
    }

  private:
    void accept_next() {
        acceptor_.async_accept(
            [this](boost::system::error_code ec, boost::asio::ip::tcp::socket socket) {
                if (ec) return;
                std::size_t index;
                {
                    std::lock_guard lock(mutex_);
                    index = accepted_++;
                    accepted_times_.push_back(std::chrono::steady_clock::now());
                }
                changed_.notify_all();
                scripts_.emplace_back([this, index, socket = std::move(socket)]() mutable {
                    ScriptedConnection connection(std::move(socket));
                    {
                        std::lock_guard lock(mutex_);
                        if (stopping_) return;
                        open_.push_back(&connection.socket());
                    }
                    script_(connection, index);
                    std::lock_guard lock(mutex_);
                    open_.remove(&connection.socket());
                });
                accept_next();
            });
    }

    Script script_;
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::thread thread_;
    std::vector<std::thread> scripts_;  // touched only on the server's io thread and at the end
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t accepted_ = 0;
    std::vector<std::chrono::steady_clock::time_point> accepted_times_;
    std::list<boost::asio::ip::tcp::socket*> open_;
    bool stopping_ = false;
};

}  // namespace zq_daemon_client::ws_bridge::testing
