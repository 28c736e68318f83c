#pragma once
// Is the daemon named by "daemon.conn" running, healthy and compatible with this shell?

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <optional>
#include <string>
#include <variant>
#include <zq/result.hpp>

#include "zq_daemon_contract/health.hpp"
#include "zq_desktop/daemon_probe/probe_client.hpp"
#include "zq_desktop/daemon_probe/start_error.hpp"

namespace zq_desktop::daemon_probe {

// The API revision the daemon must report, compared byte for byte.
inline constexpr const char* DAEMON_API_REVISION =
    "setup-pairing-http-routes-v2-event-wired-residency-restart-inbound-notice-summary-relay-"
    "credentials-diagnostic-capture-v1-profile-recovery-v3-custom-relays-v1-removal-notice-v1";

// The shell's own package version, which a compatible daemon reports exactly.
inline constexpr const char* SHELL_PACKAGE_VERSION = "1.0.0";

using zq_daemon_contract::HealthResponse;

struct HealthProbeOutcome {
    enum class Kind { Healthy, NotRunning, Incompatible, ProbeFailed };
    Kind kind = Kind::NotRunning;
    HealthResponse health;                        // Healthy
    std::string details;                          // Incompatible
    std::optional<std::string> observed_version;  // Incompatible, when the record was decoded
    std::optional<std::string> observed_api_revision;
    std::optional<DaemonStartError> error;  // ProbeFailed: a Probe error
};

// The daemon's socket address from "daemon.conn": none when there is no record or its process is
// gone; an error for an unreadable record or a host that is not an IP literal.
zq::Result<std::optional<boost::asio::ip::tcp::endpoint>, ChainedError>
resolve_daemon_addr_from_conn();

boost::asio::awaitable<HealthProbeOutcome> probe_daemon_health(ProbeHttpClient& client,
                                                               std::string expected_version);

}  // namespace zq_desktop::daemon_probe
