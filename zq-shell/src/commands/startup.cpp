#include "commands/startup.hpp"

#include <unistd.h>

#include <zq_daemon_client/http/transport.hpp>
#include <zq_daemon_client/session.hpp>
#include <zq_desktop/daemon_probe/probe.hpp>
#include <zq_desktop/startup/progress.hpp>
#include <zq_json/write.hpp>

namespace zq_shell::commands::startup {

namespace asio = boost::asio;
namespace probe = zq_desktop::daemon_probe;
using error::internal_command_error;

std::optional<DaemonConnectionPayload> get_daemon_connection_info(
    const zq_daemon_client::DaemonConnectionState& state) {
    auto info = state.connection_info();
    if (!info) return std::nullopt;
    return DaemonConnectionPayload{info->base_url, info->ws_url};
}

asio::awaitable<zq::Result<std::optional<DaemonSessionPayload>, error::CommandError>>
get_daemon_session(zq_daemon_client::SharedConnectionState state) {
    using R = zq::Result<std::optional<DaemonSessionPayload>, error::CommandError>;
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

std::optional<DaemonBootstrapFailure> get_daemon_bootstrap_failure(
    const DaemonBootstrapStatus& state) {
    auto failure = state.failure();
    if (!failure) return std::nullopt;
    DaemonBootstrapFailure out;
    out.kind = failure->kind == zq_desktop::daemon_probe::DaemonBootstrapFailureKind::VersionTooOld
                   ? DaemonBootstrapFailureKind::VersionTooOld
                   : DaemonBootstrapFailureKind::Unavailable;
    out.detail = failure->detail;
    out.observed_version = failure->observed_version;
    out.expected_version = failure->expected_version;
    return out;
}

asio::awaitable<zq::Result<std::optional<DaemonStartupStatus>, error::CommandError>>
get_daemon_startup_status(zq_daemon_client::SharedConnectionState connection,
                          std::shared_ptr<DaemonBootstrapStatus> bootstrap) {
    using R = zq::Result<std::optional<DaemonStartupStatus>, error::CommandError>;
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

std::optional<std::string> take_pending_navigation(lifecycle::PendingNavigation& state) {
    return state.take();
}

namespace {

using zq_daemon_client::DaemonConnectionState;

CommandOutcome missing(std::string_view type_name) {
    return CommandOutcome::failure(error::command_error_to_json(
        error::internal_command_error(std::string(type_name) + " is not managed")));
}

// A poisoned or missing state reads as empty: the pages then see null.
boost::asio::awaitable<CommandOutcome> get_daemon_connection_info_body(CommandCall& call) {
    auto state = call.state<DaemonConnectionState>();
    if (!state) co_return missing("DaemonConnectionState");
    co_return CommandOutcome::success(zq_json::to_json(get_daemon_connection_info(*state)));
}
boost::asio::awaitable<CommandOutcome> get_daemon_session_body(CommandCall& call) {
    auto state = call.state<DaemonConnectionState>();
    if (!state) co_return missing("DaemonConnectionState");
    auto session = co_await get_daemon_session(state);
    if (!session) co_return CommandOutcome::failure(error::command_error_to_json(session.error()));
    co_return CommandOutcome::success(zq_json::to_json(*session));
}
boost::asio::awaitable<CommandOutcome> get_daemon_bootstrap_failure_body(CommandCall& call) {
    auto status = call.state<DaemonBootstrapStatus>();
    if (!status) co_return CommandOutcome::success(nullptr);
    co_return CommandOutcome::success(zq_json::to_json(get_daemon_bootstrap_failure(*status)));
}
boost::asio::awaitable<CommandOutcome> get_daemon_startup_status_body(CommandCall& call) {
    auto connection = call.state<DaemonConnectionState>();
    if (!connection) co_return missing("DaemonConnectionState");
    auto status =
        co_await get_daemon_startup_status(connection, call.state<DaemonBootstrapStatus>());
    if (!status) co_return CommandOutcome::failure(error::command_error_to_json(status.error()));
    co_return CommandOutcome::success(
        zq_daemon_contract::startup::write_daemon_startup_status(*status));
}
boost::asio::awaitable<CommandOutcome> take_pending_navigation_body(CommandCall& call) {
    auto pending = call.state<lifecycle::PendingNavigation>();
    if (!pending) co_return CommandOutcome::success(nullptr);
    co_return CommandOutcome::success(zq_json::to_json(take_pending_navigation(*pending)));
}

}  // namespace

CommandSpec get_daemon_connection_info_command() {
    return command("get_daemon_connection_info",
                   " How the pages reach the daemon, or null while it is not known.", {},
                   returns<std::optional<DaemonConnectionPayload>>(ErrorShape::CommandError),
                   "command.startup.get_daemon_connection_info", get_daemon_connection_info_body);
}
CommandSpec get_daemon_session_command() {
    return command("get_daemon_session",
                   " A fresh session token for the pages, or null without a daemon.", {},
                   returns<std::optional<DaemonSessionPayload>>(ErrorShape::CommandError),
                   "command.startup.get_daemon_session", get_daemon_session_body);
}
CommandSpec get_daemon_bootstrap_failure_command() {
    return command("get_daemon_bootstrap_failure", " Why the daemon could not be started, or null.",
                   {}, returns<std::optional<DaemonBootstrapFailure>>(ErrorShape::CommandError),
                   "command.startup.get_daemon_bootstrap_failure",
                   get_daemon_bootstrap_failure_body);
}
CommandSpec get_daemon_startup_status_command() {
    return command("get_daemon_startup_status", " The daemon's start-up progress, or null.", {},
                   returns<std::optional<DaemonStartupStatus>>(ErrorShape::CommandError),
                   "command.startup.get_daemon_startup_status", get_daemon_startup_status_body);
}
CommandSpec take_pending_navigation_command() {
    return command("take_pending_navigation",
                   " Takes the route the tray asked the main window to open.", {},
                   returns<std::optional<std::string>>(ErrorShape::CommandError),
                   "command.startup.take_pending_navigation", take_pending_navigation_body);
}

}  // namespace zq_shell::commands::startup
