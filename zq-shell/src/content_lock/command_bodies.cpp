#include "zq_shell/content_lock/command_bodies.hpp"

#include <boost/json/value.hpp>

#include "zq_shell/app/main_window.hpp"
#include "zq_shell/content_lock/commands.hpp"

namespace zq_shell::commands::content_lock {

namespace asio = boost::asio;
using zq_daemon_client::DaemonConnectionState;

namespace {

CommandOutcome command_error_reply(const CommandError& error) {
    return CommandOutcome::failure(error::command_error_to_json(error));
}

CommandOutcome missing_state_reply(std::string_view type_name) {
    return command_error_reply(
        error::internal_command_error(std::string(type_name) + " is not managed"));
}

// The passphrase of the `request` argument; the wrapper has already checked that it reads.
std::string passphrase_argument(const CommandCall& call) {
    const auto& args = call.invocation().args;
    const auto* request = args.if_contains("request");
    if (request == nullptr || !request->is_object()) return {};
    const auto* passphrase = request->as_object().if_contains("passphrase");
    if (passphrase == nullptr || !passphrase->is_string()) return {};
    return std::string(passphrase->as_string());
}

}  // namespace

asio::awaitable<CommandOutcome> get_content_unlocked_body(CommandCall& call) {
    auto lock = call.state<ContentLockState>();
    if (!lock) co_return missing_state_reply("ContentLockState");
    auto connection = call.state<DaemonConnectionState>();
    if (!connection) co_return missing_state_reply("DaemonConnectionState");
    auto client = call.state<DaemonQueryClient>();
    if (!client) co_return missing_state_reply("DaemonQueryClient");

    auto unlocked = co_await query_content_unlocked(*lock, *client, connection, call.span());
    if (!unlocked) co_return command_error_reply(unlocked.error());
    co_return CommandOutcome::success(boost::json::value(*unlocked));
}

asio::awaitable<CommandOutcome> get_profile_recovery_body(CommandCall& call) {
    auto client = call.state<DaemonQueryClient>();
    if (!client) co_return missing_state_reply("DaemonQueryClient");

    auto recovery = co_await query_profile_recovery(*client, call.span());
    if (!recovery) co_return command_error_reply(recovery.error());
    co_return CommandOutcome::success(
        zq_daemon_contract::api::dto::encryption::write_profile_recovery(*recovery));
}

asio::awaitable<CommandOutcome> unlock_content_body(CommandCall& call) {
    auto lock = call.state<ContentLockState>();
    auto client = call.state<DaemonQueryClient>();
    if (!lock || !client)
        co_return CommandOutcome::failure(
            content_unlock_error_to_json(ContentUnlockError::Internal));

    const std::string passphrase = passphrase_argument(call);
    auto unlocked = co_await unlock_content_with_passphrase(
        *lock, *client, passphrase, app_event_emitter(call.app()), call.span());
    if (!unlocked)
        co_return CommandOutcome::failure(content_unlock_error_to_json(unlocked.error()));
    co_return CommandOutcome::success(boost::json::value(nullptr));
}

asio::awaitable<CommandOutcome> unlock_content_from_keyring_body(CommandCall& call) {
    auto lock = call.state<ContentLockState>();
    if (!lock) co_return missing_state_reply("ContentLockState");
    auto client = call.state<DaemonQueryClient>();
    if (!client) co_return missing_state_reply("DaemonQueryClient");

    auto unlocked = co_await unlock_content_with_keyring(
        *lock, *client, app_event_emitter(call.app()), call.span());
    if (!unlocked) co_return command_error_reply(unlocked.error());
    co_return CommandOutcome::success(boost::json::value(*unlocked));
}

asio::awaitable<CommandOutcome> show_content_unlock_body(
    CommandCall& call, std::function<void(zq_webview::App&)> show_main_window) {
    zq_webview::App& app = call.app();
    open_content_unlock(
        [&] {
            if (show_main_window) show_main_window(app);
        },
        call.span());
    co_return CommandOutcome::success(boost::json::value(nullptr));
}

asio::awaitable<CommandOutcome> show_content_unlock_body(CommandCall& call) {
    co_return co_await show_content_unlock_body(call, [](zq_webview::App& app) {
        if (auto main_window = app.state<app::MainWindow>()) main_window->show();
    });
}

}  // namespace zq_shell::commands::content_lock
