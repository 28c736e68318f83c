#include "zq_shell/lifecycle/startup_commands.hpp"

#include <unistd.h>

#include <zq_daemon_client/http/transport.hpp>
#include <zq_daemon_client/session.hpp>
#include <zq_desktop/daemon_probe/probe.hpp>
#include <zq_desktop/startup/progress.hpp>

namespace zq_shell::lifecycle {
namespace asio = boost::asio;
namespace probe = zq_desktop::daemon_probe;
using commands::error::internal_command_error;

std::optional<DaemonConnectionPayload> get_daemon_connection_info(
    const zq_daemon_client::DaemonConnectionState& state) {
    auto info = state.connection_info();
    if (!info) return std::nullopt;
    return DaemonConnectionPayload{info->base_url, info->ws_url};
}

asio::awaitable<zq::Result<std::optional<DaemonSessionPayload>, CommandError>> get_daemon_session(
    zq_daemon_client::SharedConnectionState state) {
    using R = zq::Result<std::optional<DaemonSessionPayload>, CommandError>;
    auto info = state->connection_info();
    if (!info) co_return R(std::optional<DaemonSessionPayload>{});

    // A client and state of its own: the token obtained here is never cached in the shell.
    auto http = zq_daemon_client::http::HttpClient::build();
    if (!http)
        co_return R(zq::fail(internal_command_error("failed to build local daemon HTTP client")));
    auto private_state = zq_daemon_client::DaemonConnectionState::create();
    private_state->set(*info);
    auto connection = private_state->connection_info();

    auto exchanged = co_await zq_daemon_client::exchange_session_token(
        **http, *connection, zq_daemon_client::kGuiClientType,
        static_cast<std::uint32_t>(getpid()));
    if (!exchanged) co_return R(zq::fail(internal_command_error(exchanged.error().message())));
    auto unsigned_secs = [](std::int64_t v) { return v < 0 ? 0u : static_cast<std::uint64_t>(v); };
    co_return R(std::optional(DaemonSessionPayload{exchanged->session_token,
                                                   unsigned_secs(exchanged->expires_in_secs),
                                                   unsigned_secs(exchanged->refresh_at_secs)}));
}

std::optional<commands::startup::DaemonBootstrapFailure> get_daemon_bootstrap_failure(
    const DaemonBootstrapStatus& state) {
    auto failure = state.failure();
    if (!failure) return std::nullopt;
    commands::startup::DaemonBootstrapFailure out;
    out.kind = failure->kind == zq_desktop::daemon_probe::DaemonBootstrapFailureKind::VersionTooOld
                   ? commands::startup::DaemonBootstrapFailureKind::VersionTooOld
                   : commands::startup::DaemonBootstrapFailureKind::Unavailable;
    out.detail = failure->detail;
    out.observed_version = failure->observed_version;
    out.expected_version = failure->expected_version;
    return out;
}

asio::awaitable<zq::Result<std::optional<DaemonStartupStatus>, CommandError>>
get_daemon_startup_status(zq_daemon_client::SharedConnectionState connection,
                          std::shared_ptr<DaemonBootstrapStatus> bootstrap) {
    using R = zq::Result<std::optional<DaemonStartupStatus>, CommandError>;
    auto client = probe::build_probe_http_client();
    if (!client) co_return R(zq::fail(internal_command_error(client.error().message())));
    auto status = co_await zq_desktop::startup::progress::fetch_daemon_startup_status(**client);
    if (!status) co_return R(zq::fail(internal_command_error(status.error().message())));
    if (!status->has_value()) co_return R(std::optional<DaemonStartupStatus>{});

    if ((*status)->service_ready && !connection->connection_info()) {
        auto health = co_await probe::probe_daemon_health(**client, probe::SHELL_PACKAGE_VERSION);
        if (health.kind == probe::HealthProbeOutcome::Kind::ProbeFailed) {
            co_return R(zq::fail(internal_command_error(health.error->display())));
        }
        if (health.kind == probe::HealthProbeOutcome::Kind::Healthy) {
            auto info = probe::load_connection_info();
            if (!info) co_return R(zq::fail(internal_command_error(info.error().display())));
            connection->set(std::move(*info));
            probe::clear_bootstrap_failure(*bootstrap);
        }
    }
    co_return R(std::move(*status));
}

std::optional<std::string> take_pending_navigation(PendingNavigation& state) {
    return state.take();
}

}  // namespace zq_shell::lifecycle
