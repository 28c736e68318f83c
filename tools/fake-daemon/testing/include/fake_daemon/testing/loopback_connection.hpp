#pragma once
// One HTTP/1.1 connection to the daemon on loopback, kept open as a kept-alive client keeps it,
// for tests and benchmarks that decide when each connection opens, what it sends and how long
// they wait: many connections at once, requests left waiting, answers timed.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fake_daemon::testing {

struct HttpAnswer {
    unsigned status = 0;
    std::string head;  // status line and header lines
    std::string body;
};

class LoopbackConnection {
  public:
    // Connects to 127.0.0.1:`port`; check `connected()`.
    explicit LoopbackConnection(std::uint16_t port);
    ~LoopbackConnection();
    LoopbackConnection(LoopbackConnection&& other) noexcept;
    LoopbackConnection& operator=(LoopbackConnection&& other) noexcept;
    LoopbackConnection(const LoopbackConnection&) = delete;
    LoopbackConnection& operator=(const LoopbackConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    bool send(std::string_view bytes);
    // One request with these headers and, when not empty, a JSON body with its length.
    bool send_request(std::string_view method, std::string_view target,
                      const std::vector<std::pair<std::string, std::string>>& headers = {},
                      std::string_view body = {});

    // The next answer once it has arrived whole, waiting at most `limit`; nothing when the peer
    // closed first or the time ran out. An answer without Content-Length has no body (a
    // WebSocket upgrade's, say).
    std::optional<HttpAnswer> answer(std::chrono::milliseconds limit);
    // The next answer if it has arrived whole, reading what is there without waiting.
    std::optional<HttpAnswer> take_answer();
    // Whether the peer has closed the connection, seen by reading (and dropping) what is there,
    // without waiting.
    bool closed_by_peer();

  private:
    std::optional<HttpAnswer> complete_answer();

    int fd_ = -1;
    std::string buffer_;
    bool ended_ = false;
};

}  // namespace fake_daemon::testing
