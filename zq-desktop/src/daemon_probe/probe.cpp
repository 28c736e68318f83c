#include "zq_desktop/daemon_probe/probe.hpp"

#include "zq_daemon_process/diag.hpp"
#include "zq_daemon_process/process.hpp"
#include "zq_daemon_process/records.hpp"

namespace zq_desktop::daemon_probe {
namespace asio = boost::asio;
namespace zdp = zq_daemon_process;
namespace diag = zq_daemon_process::diag;

namespace {

constexpr const char* kTarget = "zq_desktop::daemon_probe";

std::string endpoint_text(const asio::ip::tcp::endpoint& ep) {
    if (ep.address().is_v6()) {
        return "[" + ep.address().to_string() + "]:" + std::to_string(ep.port());
    }
    return ep.address().to_string() + ":" + std::to_string(ep.port());
}

std::string_view trim(std::string_view s) {
    const char* ws = " \t\r\n\f\v";
    auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

HealthProbeOutcome incompatible(std::string details, const HealthResponse* health = nullptr) {
    HealthProbeOutcome o;
    o.kind = HealthProbeOutcome::Kind::Incompatible;
    o.details = std::move(details);
    if (health != nullptr) {
        o.observed_version = health->package_version;
        o.observed_api_revision = health->api_revision;
    }
    return o;
}

HealthProbeOutcome probe_failed(ChainedError error) {
    HealthProbeOutcome o;
    o.kind = HealthProbeOutcome::Kind::ProbeFailed;
    o.error = DaemonStartError::probe(std::move(error));
    return o;
}

}  // namespace

zq::Result<std::optional<asio::ip::tcp::endpoint>, ChainedError> resolve_daemon_addr_from_conn() {
    auto conn = zdp::read_daemon_conn();
    if (!conn) return zq::fail(conn.error());
    if (!conn->has_value()) return std::optional<asio::ip::tcp::endpoint>{};
    const auto& record = **conn;
    if (!zdp::is_daemon_process_alive(record.pid)) {
        diag::log(diag::Level::Info, kTarget,
                  "daemon.conn PID is stale \xE2\x80\x94 treating the daemon as absent",
                  {{"pid", record.pid}});
        return std::optional<asio::ip::tcp::endpoint>{};
    }
    boost::system::error_code ec;
    auto address = asio::ip::make_address(record.host, ec);
    if (ec) {
        return zq::fail(ChainedError("daemon.conn host " + record.host +
                                     " is not an IP: invalid IP address syntax"));
    }
    return std::optional(asio::ip::tcp::endpoint(address, record.port));
}

asio::awaitable<HealthProbeOutcome> probe_daemon_health(ProbeHttpClient& client,
                                                        std::string expected_version) {
    auto addr = resolve_daemon_addr_from_conn();
    if (!addr) {
        co_return probe_failed(ChainedError::wrap(
            "failed to resolve daemon HTTP address from connection file", addr.error()));
    }
    if (!addr->has_value()) co_return HealthProbeOutcome{};

    auto reply = co_await client.get("http://" + endpoint_text(**addr) + "/health", {});
    if (!reply) {
        const auto& err = reply.error();
        if (err.kind() == ErrorKind::HttpConnect || err.kind() == ErrorKind::HttpTimeout) {
            co_return HealthProbeOutcome{};
        }
        if (err.kind() == ErrorKind::HttpBody) {
            co_return probe_failed(
                ChainedError::wrap("failed to read daemon health response body", err));
        }
        co_return probe_failed(ChainedError::wrap("daemon health probe request failed", err));
    }
    if (reply->status < 200 || reply->status > 299) {
        co_return incompatible("daemon health probe returned HTTP " + status_text(reply->status));
    }
    auto health = zq_daemon_contract::read_health_response(reply->body);
    if (!health) {
        co_return incompatible("failed to decode daemon health response: " + health.error());
    }
    const HealthResponse& h = *health;
    if (h.status != "ok" && h.status != "recovery_required") {
        co_return incompatible("daemon reported unhealthy status " + h.status, &h);
    }
    if (trim(h.package_version).empty()) {
        co_return incompatible("daemon health response missing packageVersion", &h);
    }
    if (trim(h.api_revision).empty()) {
        co_return incompatible("daemon health response missing apiRevision", &h);
    }
    if (h.package_version != expected_version) {
        co_return incompatible("daemon packageVersion " + h.package_version +
                                   " does not match shell packageVersion " + expected_version,
                               &h);
    }
    if (h.api_revision != DAEMON_API_REVISION) {
        co_return incompatible("daemon apiRevision " + h.api_revision +
                                   " does not match required " + DAEMON_API_REVISION,
                               &h);
    }
    HealthProbeOutcome healthy;
    healthy.kind = HealthProbeOutcome::Kind::Healthy;
    healthy.health = h;
    co_return healthy;
}

}  // namespace zq_desktop::daemon_probe
