#include "commands/autostart.hpp"

#include <zq_daemon_client/http/settings.hpp>
#include <zq_observability/log.hpp>

#include "adapters/autostart.hpp"

// The stored preference leads: it changes first, the registration follows, and the preference is
// taken back when the system refuses. The next start's reconcile settles whatever is left.
namespace zq_shell::commands::autostart {
namespace {

namespace log = zq_observability::log;
namespace contract = zq_daemon_contract;
constexpr std::string_view kTarget = "zq_shell::commands::autostart";

CommandOutcome internal(std::string text) {
    return CommandOutcome::failure(
        error::command_error_to_json(error::internal_command_error(std::move(text))));
}

contract::SettingsPatchDto auto_start_patch(bool value) {
    contract::SettingsPatchDto patch;
    patch.general.emplace().auto_start = value;
    return patch;
}

boost::asio::awaitable<CommandOutcome> update_autostart(CommandCall& call) {
    const bool enabled = call.arg<bool>("enabled");
    call.span().record("enabled", enabled);
    auto client = zq_daemon_client::DaemonQueryClient::create(
        call.state<zq_daemon_client::DaemonConnectionState>());
    if (!client) co_return internal(std::move(client).error());

    auto settings = co_await zq_daemon_client::http::fetch_daemon_settings(*client);
    if (!settings) co_return internal(settings.error().display());
    const bool previous = settings->general.auto_start;

    auto saved =
        co_await zq_daemon_client::http::update_daemon_settings(*client, auto_start_patch(enabled));
    if (!saved) co_return internal(saved.error().display());

    auto applied = adapters::autostart::apply_os_autostart(call.app(), enabled);
    if (applied) co_return CommandOutcome::success(nullptr);

    auto rolled_back = co_await zq_daemon_client::http::update_daemon_settings(
        *client, auto_start_patch(previous));
    if (!rolled_back)
        log::error(kTarget, "Failed to roll back auto_start setting after OS autostart failure",
                   {{"error", rolled_back.error().display()}});
    co_return internal("Failed to apply OS autostart: " + applied.error());
}

}  // namespace

CommandSpec update_autostart_command() {
    return command(
        "update_autostart", " Turns start at login on or off.",
        {state<zq_daemon_client::DaemonConnectionState>("connectionState", "DaemonConnectionState"),
         arg<bool>("enabled")},
        returns<void>(ErrorShape::CommandError), "command.autostart.update", update_autostart,
        {"enabled"});
}

}  // namespace zq_shell::commands::autostart
