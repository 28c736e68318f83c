#pragma once
// How the daemon is reached, and the process-wide connection state with its session-token cache.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <utility>
#include <zq/result.hpp>

#include "zq_daemon_client/error.hpp"

namespace zq_daemon_client {

struct DaemonConnectionInfo {
    std::string base_url;  // scheme, host and port; no trailing slash
    std::string ws_url;
    std::string token;      // the daemon's bearer token: never logged, never in error texts
    std::uint32_t pid = 0;  // this shell's own process id, announced when asking for a session
    friend bool operator==(const DaemonConnectionInfo&, const DaemonConnectionInfo&) = default;
};

// The debugging form, with the token redacted. Test frameworks print through operator<<, so it
// redacts too.
std::string debug_string(const DaemonConnectionInfo& info);
std::ostream& operator<<(std::ostream& out, const DaemonConnectionInfo& info);

// The base URL with "http://" turned into "ws://" and "https://" into "wss://" (every occurrence),
// then "/ws" appended.
std::string derive_ws_url(const std::string& base_url);

// The variable's value trimmed of white space; nothing when unset, not valid UTF-8, or blank.
std::optional<std::string> read_env_override(const char* name);

// What the loader needs of the daemon's connection record "daemon.conn".
struct ConnRecordEndpoint {
    std::string host;
    std::uint16_t port = 0;
    std::string token;
};

// Reads "daemon.conn": the record, nothing when there is none, or the reader's own failure (which
// the loader passes on unchanged). The daemon-process component supplies the real reader.
using DaemonConnReader = std::function<zq::Result<std::optional<ConnRecordEndpoint>, ChainError>()>;

// Builds the connection information from MORVESSA_DAEMON_BASE_URL / MORVESSA_DAEMON_TOKEN_PATH or
// the connection record. Blocking (small file reads); holds no state.
zq::Result<DaemonConnectionInfo, ChainError> load_daemon_connection_info(
    const DaemonConnReader& read_daemon_conn);

// Whole seconds since the Unix epoch; injected so that tests can move time.
using SecondsClock = std::function<std::uint64_t()>;
std::uint64_t system_clock_seconds();

class DaemonConnectionState;
using SharedConnectionState = std::shared_ptr<DaemonConnectionState>;

struct ConnectionSnapshot {
    DaemonConnectionInfo connection;
    std::uint64_t generation = 0;
};

class DaemonConnectionState {
  public:
    // Cached session tokens are reused while their expiry lies more than this far ahead.
    static constexpr std::uint64_t kReuseMarginSecs = 30;
    // The lifetime the shell gives a session token it obtained, whatever the daemon says.
    static constexpr std::uint64_t kTokenLifetimeSecs = 300;

    static SharedConnectionState create(SecondsClock clock = system_clock_seconds);

    // Raises the generation, replaces the connection and drops the cached token.
    void set(DaemonConnectionInfo connection);
    std::optional<ConnectionSnapshot> snapshot() const;
    std::optional<DaemonConnectionInfo> connection_info() const;
    std::uint64_t generation() const;

    std::optional<std::string> cached_session_token(std::uint64_t generation,
                                                    std::uint64_t now_secs) const;
    // Kept only when `generation` is still the current one.
    void store_session_token(std::uint64_t generation, std::string token,
                             std::uint64_t expiry_secs);

    std::uint64_t now_secs() const { return clock_(); }

    explicit DaemonConnectionState(SecondsClock clock);

  private:
    mutable std::shared_mutex lock_;
    std::optional<DaemonConnectionInfo> connection_;
    std::optional<std::string> session_token_;
    std::uint64_t session_expiry_ = 0;
    std::uint64_t generation_ = 0;
    SecondsClock clock_;
};

}  // namespace zq_daemon_client
