#include "zq_desktop/startup/progress.hpp"

#include <unistd.h>

#include <boost/asio/ip/address.hpp>
#include <cerrno>

#include "zq_daemon_process/diag.hpp"
#include "zq_daemon_process/process.hpp"
#include "zq_daemon_process/records.hpp"
#include "zq_desktop/daemon_probe/probe.hpp"

namespace zq_desktop::startup::progress {
namespace asio = boost::asio;
namespace zdp = zq_daemon_process;
namespace diag = zq_daemon_process::diag;
using zq_daemon_process::ErrorKind;
using HealthKind = daemon_probe::HealthProbeOutcome::Kind;

namespace {

constexpr const char* kTarget = "zq_desktop::startup::progress";

std::string endpoint_text(const asio::ip::address& address, std::uint16_t port) {
    if (address.is_v6()) return "[" + address.to_string() + "]:" + std::to_string(port);
    return address.to_string() + ":" + std::to_string(port);
}

}  // namespace

bool reports_failure(const DaemonStartupStatus& status) {
    using zq_daemon_contract::startup::StartupStateDto;
    return status.service_failed || status.progress.state == StartupStateDto::Failed ||
           status.progress.state == StartupStateDto::Interrupted;
}

namespace {

asio::awaitable<zq::Result<std::optional<DaemonStartupStatus>, ChainedError>> fetch_status(
    ProbeHttpClient& client, bool timeout_is_error) {
    using R = zq::Result<std::optional<DaemonStartupStatus>, ChainedError>;
    auto path = zdp::daemon_startup_conn_path();
    if (!path) co_return R(zq::fail(path.error()));
    auto record = zdp::read_conn_file(*path);
    if (!record) co_return R(zq::fail(record.error()));
    if (!record->has_value()) co_return R(std::optional<DaemonStartupStatus>{});
    const auto& conn = **record;
    if (!zdp::is_daemon_process_alive(conn.pid)) co_return R(std::optional<DaemonStartupStatus>{});

    boost::system::error_code ec;
    auto address = asio::ip::make_address(conn.host, ec);
    if (ec) co_return R(zq::fail(ChainedError("invalid IP address syntax")));
    bool loopback = address.is_v4() ? address.to_v4().to_bytes()[0] == 127
                                    : address.to_v6() == asio::ip::address_v6::loopback();
    // The bearer token never leaves this machine.
    if (!loopback) co_return R(zq::fail(ChainedError("startup address is not loopback")));

    daemon_probe::HttpHeaders headers;
    headers.emplace_back(std::string("Authorization"), "Bearer " + conn.token);
    std::string url = "http://" + endpoint_text(address, conn.port) + "/startup";
    auto reply = co_await client.get(std::move(url), std::move(headers));
    if (!reply) {
        const auto& err = reply.error();
        if (err.kind() == ErrorKind::HttpConnect ||
            (err.kind() == ErrorKind::HttpTimeout && !timeout_is_error)) {
            co_return R(std::optional<DaemonStartupStatus>{});
        }
        co_return R(zq::fail(err));
    }
    if (reply->status < 200 || reply->status > 299) {
        co_return R(zq::fail(ChainedError("startup status request rejected")));
    }
    auto status = zq_daemon_contract::startup::read_daemon_startup_status(reply->body);
    if (!status) {
        co_return R(zq::fail(ChainedError("error decoding response body: " + status.error())));
    }
    std::optional<DaemonStartupStatus> value(std::move(*status));
    co_return R(std::move(value));
}

}  // namespace

asio::awaitable<zq::Result<std::optional<DaemonStartupStatus>, ChainedError>>
fetch_daemon_startup_status(ProbeHttpClient& client) {
    return fetch_status(client, false);
}

asio::awaitable<zq::Result<std::optional<DaemonStartupStatus>, ChainedError>>
fetch_daemon_startup_status_or_timeout(ProbeHttpClient& client) {
    return fetch_status(client, true);
}

bool is_transient(const ChainedError& error) {
    return error.any_in_chain([](const ChainedError& e) {
        switch (e.kind()) {
            case ErrorKind::HttpConnect:
            case ErrorKind::HttpTimeout:
            case ErrorKind::HttpBody:
                return true;
            case ErrorKind::Io: {
                int v = e.code().value();
                return v == ENOENT || v == ECONNREFUSED || v == ECONNRESET || v == ECONNABORTED ||
                       v == EPIPE || v == EWOULDBLOCK || v == EAGAIN || v == ETIMEDOUT ||
                       v == EINTR;
            }
            case ErrorKind::Other:
                return false;
        }
        return false;
    });
}

asio::awaitable<zq::Status<DaemonStartError>> wait_for_daemon_startup(
    ProbeHttpClient& client, std::string expected_version, std::chrono::milliseconds timeout,
    std::chrono::milliseconds interval, std::shared_ptr<WaitClock> clock) {
    using S = zq::Status<DaemonStartError>;
    if (!clock) clock = daemon_probe::steady_wait_clock();
    auto deadline = clock->now() + timeout;
    while (true) {
        auto outcome = co_await daemon_probe::probe_daemon_health(client, expected_version);
        switch (outcome.kind) {
            case HealthKind::Healthy:
                co_return S(zq::ok());
            case HealthKind::Incompatible:
                co_return S(zq::fail(DaemonStartError::incompatible(outcome.details)));
            case HealthKind::ProbeFailed:
                co_return S(zq::fail(*outcome.error));
            case HealthKind::NotRunning:
                break;
        }
        auto status = co_await fetch_daemon_startup_status(client);
        if (!status) {
            if (!is_transient(status.error())) {
                co_return S(zq::fail(DaemonStartError::probe(status.error())));
            }
            diag::log(diag::Level::Debug, kTarget,
                      "startup discovery temporarily unavailable; continuing readiness probes",
                      {{"error_kind", "startup_discovery_unavailable"},
                       {"error", status.error().chain()}});
        } else if (status->has_value()) {
            const DaemonStartupStatus& s = **status;
            if (zq_daemon_contract::startup::version_is_newer(s.package_version,
                                                              expected_version)) {
                co_return S(
                    zq::fail(DaemonStartError::refused_newer(s.package_version, expected_version)));
            }
            if (reports_failure(s)) {
                co_return S(zq::fail(DaemonStartError::probe(
                    ChainedError("daemon startup did not complete; see startup status"))));
            }
            deadline = clock->now() + timeout;  // still starting: a full time-out from now
        }
        if (clock->now() >= deadline) {
            co_return S(zq::fail(
                DaemonStartError::startup_timeout(static_cast<std::uint64_t>(timeout.count()))));
        }
        co_await clock->sleep(interval);
    }
}

}  // namespace zq_desktop::startup::progress
