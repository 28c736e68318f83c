#include "zq_daemon_client/connection.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <zq_platform/small_file.hpp>

namespace zq_daemon_client {

namespace {

constexpr const char* kBaseUrlVar = "MORVESSA_DAEMON_BASE_URL";
constexpr const char* kTokenPathVar = "MORVESSA_DAEMON_TOKEN_PATH";

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string trim(std::string_view text) {
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && is_space(text[start])) ++start;
    while (end > start && is_space(text[end - 1])) --end;
    return std::string(text.substr(start, end - start));
}

bool valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values above U+10FFFF are not UTF-8.
        if ((extra == 1 && code < 0x80) || (extra == 2 && code < 0x800) ||
            (extra == 3 && code < 0x10000) || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

zq::Result<std::string, ChainError> read_token_file(const std::string& path) {
    // Only a regular file of a sensible size: a FIFO or device named by the variable would hold
    // up every connection attempt.
    std::string content;
    std::string read_failure;
    if (auto text = zq_platform::read_small_file(path, zq_platform::kRecordFileLimit))
        content = std::move(text).value();
    else
        read_failure = text.error().message();
    if (read_failure.empty() && !valid_utf8(content))
        read_failure = "stream did not contain valid UTF-8";
    if (!read_failure.empty()) {
        std::error_code ec;
        // The metadata tells a missing file apart from one that exists but cannot be read.
        bool metadata_ok = std::filesystem::exists(path, ec) && !ec;
        if (!metadata_ok)
            return zq::fail(
                ChainError("daemon auth token not found at " + path + " (is the daemon running?)",
                           ChainError(read_failure)));
        return zq::fail(
            ChainError("failed to read daemon auth token at " + path, ChainError(read_failure)));
    }
    auto token = trim(content);
    if (token.empty()) return zq::fail(ChainError("daemon auth token at " + path + " is empty"));
    return token;
}

zq::Result<ConnRecordEndpoint, ChainError> read_record(const DaemonConnReader& reader) {
    if (!reader)
        return zq::fail(ChainError("daemon connection file not found (is the daemon running?)"));
    auto record = reader();
    if (!record) return zq::fail(record.error());
    if (!*record)
        return zq::fail(ChainError("daemon connection file not found (is the daemon running?)"));
    return **record;
}

}  // namespace

std::string debug_string(const DaemonConnectionInfo& info) {
    return "DaemonConnectionInfo { base_url: \"" + info.base_url + "\", ws_url: \"" + info.ws_url +
           "\", token: <redacted>, pid: " + std::to_string(info.pid) + " }";
}

std::ostream& operator<<(std::ostream& out, const DaemonConnectionInfo& info) {
    return out << debug_string(info);
}

std::string derive_ws_url(const std::string& base_url) {
    std::string ws = base_url;
    replace_all(ws, "http://", "ws://");
    replace_all(ws, "https://", "wss://");
    return ws + "/ws";
}

std::optional<std::string> read_env_override(const char* name) {
    const char* raw = std::getenv(name);
    if (!raw) return std::nullopt;
    std::string_view value(raw);
    if (!valid_utf8(value)) return std::nullopt;
    auto trimmed = trim(value);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

zq::Result<DaemonConnectionInfo, ChainError> load_daemon_connection_info(
    const DaemonConnReader& read_daemon_conn) {
    auto base_override = read_env_override(kBaseUrlVar);
    auto token_path = read_env_override(kTokenPathVar);

    DaemonConnectionInfo info;
    if (!base_override && token_path) {
        return zq::fail(
            ChainError(std::string(kBaseUrlVar) +
                       " must be set when using env-based daemon connection overrides"));
    }
    if (base_override && token_path) {
        auto token = read_token_file(*token_path);
        if (!token) return zq::fail(token.error());
        info.base_url = *base_override;
        info.token = std::move(*token);
    } else {
        auto record = read_record(read_daemon_conn);
        if (!record) return zq::fail(record.error());
        info.base_url = base_override
                            ? *base_override
                            : "http://" + record->host + ":" + std::to_string(record->port);
        info.token = record->token;
    }
    info.ws_url = derive_ws_url(info.base_url);
    info.pid = static_cast<std::uint32_t>(::getpid());
    return info;
}

std::uint64_t system_clock_seconds() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    // A clock before the epoch reads as the epoch: tokens then simply look fresh for 300 s.
    return secs < 0 ? 0 : static_cast<std::uint64_t>(secs);
}

DaemonConnectionState::DaemonConnectionState(SecondsClock clock) : clock_(std::move(clock)) {}

SharedConnectionState DaemonConnectionState::create(SecondsClock clock) {
    return std::make_shared<DaemonConnectionState>(clock ? std::move(clock) : system_clock_seconds);
}

void DaemonConnectionState::set(DaemonConnectionInfo connection) {
    std::unique_lock guard(lock_);
    ++generation_;
    connection_ = std::move(connection);
    session_token_.reset();
    session_expiry_ = 0;
}

std::optional<ConnectionSnapshot> DaemonConnectionState::snapshot() const {
    std::shared_lock guard(lock_);
    if (!connection_) return std::nullopt;
    return ConnectionSnapshot{*connection_, generation_};
}

std::optional<DaemonConnectionInfo> DaemonConnectionState::connection_info() const {
    auto snap = snapshot();
    if (!snap) return std::nullopt;
    return std::move(snap->connection);
}

std::uint64_t DaemonConnectionState::generation() const {
    std::shared_lock guard(lock_);
    return generation_;
}

std::optional<std::string> DaemonConnectionState::cached_session_token(
    std::uint64_t generation, std::uint64_t now_secs) const {
    std::shared_lock guard(lock_);
    if (generation != generation_ || !session_token_) return std::nullopt;
    if (session_expiry_ <= now_secs + kReuseMarginSecs) return std::nullopt;
    return session_token_;
}

void DaemonConnectionState::store_session_token(std::uint64_t generation, std::string token,
                                                std::uint64_t expiry_secs) {
    std::unique_lock guard(lock_);
    if (generation != generation_) return;
    session_token_ = std::move(token);
    session_expiry_ = expiry_secs;
}

}  // namespace zq_daemon_client
