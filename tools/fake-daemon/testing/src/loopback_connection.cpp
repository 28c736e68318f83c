#include "fake_daemon/testing/loopback_connection.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace fake_daemon::testing {

LoopbackConnection::LoopbackConnection(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

LoopbackConnection::~LoopbackConnection() {
    if (fd_ >= 0) ::close(fd_);
}

LoopbackConnection::LoopbackConnection(LoopbackConnection&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), buffer_(std::move(other.buffer_)), ended_(other.ended_) {}

LoopbackConnection& LoopbackConnection::operator=(LoopbackConnection&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        buffer_ = std::move(other.buffer_);
        ended_ = other.ended_;
    }
    return *this;
}

bool LoopbackConnection::send(std::string_view bytes) {
    if (fd_ < 0) return false;
    while (!bytes.empty()) {
        auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool LoopbackConnection::send_request(
    std::string_view method, std::string_view target,
    const std::vector<std::pair<std::string, std::string>>& headers, std::string_view body) {
    std::string raw;
    raw.append(method).append(" ").append(target).append(" HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    for (const auto& [name, value] : headers) raw.append(name).append(": ").append(value) += "\r\n";
    if (!body.empty()) raw += "Content-Type: application/json\r\n";
    if (!body.empty() || method != "GET")
        raw += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    raw.append("\r\n").append(body);
    return send(raw);
}

std::optional<HttpAnswer> LoopbackConnection::complete_answer() {
    const auto head_end = buffer_.find("\r\n\r\n");
    if (head_end == std::string::npos || head_end < 12) return std::nullopt;
    std::string head = buffer_.substr(0, head_end);
    std::size_t length = 0;
    std::string lower = head;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (auto at = lower.find("\r\ncontent-length:"); at != std::string::npos)
        length = std::strtoull(head.c_str() + at + 17, nullptr, 10);
    if (buffer_.size() < head_end + 4 + length) return std::nullopt;
    HttpAnswer answer;
    answer.status = static_cast<unsigned>(std::strtoul(head.c_str() + 9, nullptr, 10));
    answer.body = buffer_.substr(head_end + 4, length);
    answer.head = std::move(head);
    buffer_.erase(0, head_end + 4 + length);
    return answer;
}

std::optional<HttpAnswer> LoopbackConnection::take_answer() {
    if (auto ready = complete_answer()) return ready;
    if (fd_ < 0 || ended_) return std::nullopt;
    char chunk[16384];
    for (;;) {
        auto n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) {
            ended_ = true;
            break;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
    return complete_answer();
}

std::optional<HttpAnswer> LoopbackConnection::answer(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (auto ready = take_answer()) return ready;
        if (fd_ < 0 || ended_) return std::nullopt;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd pfd{fd_, POLLIN, 0};
        (void)::poll(&pfd, 1, static_cast<int>(left.count()));
    }
}

bool LoopbackConnection::closed_by_peer() {
    if (fd_ < 0) return true;
    (void)take_answer();
    return ended_;
}

}  // namespace fake_daemon::testing
