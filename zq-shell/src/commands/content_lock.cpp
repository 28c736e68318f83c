#include "commands/content_lock.hpp"

#include <array>
#include <boost/json/object.hpp>
#include <zq_webview/app.hpp>

#include "app/main_window.hpp"

namespace zq_shell::commands::content_lock {

namespace asio = boost::asio;
namespace log = zq_observability::log;
using zq_daemon_client::SharedConnectionState;

namespace {

struct UnlockCode {
    ContentUnlockError error;
    std::string_view wire;
    std::string_view name;
};

// In the order the daemon's codes are matched; Internal is last and never matched by a code.
constexpr std::array<UnlockCode, 9> kUnlockCodes{{
    {ContentUnlockError::WrongPassphrase, "WRONG_PASSPHRASE", "WrongPassphrase"},
    {ContentUnlockError::CorruptedKeyMaterial, "CORRUPTED_KEY_MATERIAL", "CorruptedKeyMaterial"},
    {ContentUnlockError::SetupNotCompleted, "SETUP_NOT_COMPLETED", "SetupNotCompleted"},
    {ContentUnlockError::SpaceNotInitialized, "SPACE_NOT_INITIALIZED", "SpaceNotInitialized"},
    {ContentUnlockError::ProfileRecoveryRequired, "PROFILE_RECOVERY_REQUIRED",
     "ProfileRecoveryRequired"},
    {ContentUnlockError::ProfileRecoveryPartial, "PROFILE_RECOVERY_PARTIAL",
     "ProfileRecoveryPartial"},
    {ContentUnlockError::ProfileRecoveryUnsupported, "PROFILE_RECOVERY_UNSUPPORTED",
     "ProfileRecoveryUnsupported"},
    {ContentUnlockError::ProfileRecoveryPersistenceFailed, "PROFILE_RECOVERY_PERSISTENCE_FAILED",
     "ProfileRecoveryPersistenceFailed"},
    {ContentUnlockError::Internal, "INTERNAL", "Internal"},
}};

const UnlockCode& entry(ContentUnlockError error) {
    for (const auto& code : kUnlockCodes)
        if (code.error == error) return code;
    return kUnlockCodes.back();
}

// The daemon client's own text, never the bare daemon message: it names the route and status.
CommandError daemon_failure(const DaemonClientError& failure) {
    return error::command_error_from_error(failure.display());
}

// Both unlocks end the same way once the daemon said yes.
void grant_and_notify(ContentLockState& lock, const EventEmitter& emit,
                      const zq_observability::Span& span, std::string_view message) {
    lock.write(ContentLockStatus::Unlocked);
    log::info(span, kLogTarget, message);
    auto sent = emit ? emit(kContentLockChangedEvent, boost::json::value(nullptr))
                     : zq::Status<std::string>(zq::fail(std::string("no event emitter")));
    if (!sent)
        log::warn(span, kLogTarget, "Content lock notification failed",
                  {{"error", zq_observability::ErrorText{sent.error()}}});
}

}  // namespace

EventEmitter app_event_emitter(zq_webview::App& app) {
    return [&app](std::string_view event,
                  const boost::json::value& payload) -> zq::Status<std::string> {
        app.emit(std::string(event), payload);
        return zq::ok();
    };
}

zq::Result<DaemonQueryClient, std::string> build_settings_client(
    const SharedConnectionState& connection) {
    auto client = DaemonQueryClient::create(connection);
    if (!client) return zq::fail("failed to build daemon settings client: " + client.error());
    return std::move(*client);
}

asio::awaitable<zq::Result<bool, CommandError>> query_content_unlocked(
    ContentLockState& lock, DaemonQueryClient client, SharedConnectionState connection,
    zq_observability::Span span, SettingsClientFactory make_settings_client) {
    const ContentLockSnapshot seen = lock.snapshot();

    auto recovery = co_await fetch_profile_recovery(client);
    if (!recovery) co_return zq::fail(daemon_failure(recovery.error()));
    if (!recovery->background_ready) {
        // Forget the decision so the first query after the recovery decides afresh, unless an
        // unlock came in meanwhile.
        lock.write_if_unchanged(seen.revision, ContentLockStatus::Unknown);
        log::debug(span, kLogTarget, "Content remains hidden during profile recovery");
        co_return false;
    }

    auto encryption = co_await fetch_encryption_state(client);
    if (!encryption) co_return zq::fail(daemon_failure(encryption.error()));
    if (!encryption->initialized) {
        lock.write_if_unchanged(seen.revision, ContentLockStatus::Unknown);
        log::debug(span, kLogTarget, "Content remains hidden until setup completes");
        co_return false;
    }

    ContentLockStatus decided = seen.status;
    if (seen.status == ContentLockStatus::Unknown) {
        auto settings_client = make_settings_client ? make_settings_client(connection)
                                                    : build_settings_client(connection);
        if (!settings_client)
            co_return zq::fail(error::command_error_from_error(settings_client.error()));
        auto auto_unlock = co_await fetch_auto_unlock_enabled(*settings_client);
        if (!auto_unlock) co_return zq::fail(daemon_failure(auto_unlock.error()));
        decided = *auto_unlock ? ContentLockStatus::Unlocked : ContentLockStatus::Locked;
    }

    // Loses against any write made while the requests above were in flight.
    const ContentLockStatus effective = lock.write_if_unchanged(seen.revision, decided);
    const bool unlocked = effective == ContentLockStatus::Unlocked && encryption->session_ready;
    log::debug(span, kLogTarget, "Content lock status queried", {{"unlocked", unlocked}});
    co_return unlocked;
}

asio::awaitable<zq::Result<ProfileRecoveryResponse, CommandError>> query_profile_recovery(
    DaemonQueryClient client, zq_observability::Span span) {
    auto recovery = co_await fetch_profile_recovery(client);
    if (!recovery) co_return zq::fail(daemon_failure(recovery.error()));
    log::debug(
        span, kLogTarget, "Profile recovery status received",
        {{"state", zq_daemon_contract::api::dto::encryption::diagnostic_name(recovery->state)}});
    co_return std::move(*recovery);
}

asio::awaitable<zq::Result<bool, CommandError>> unlock_content_with_keyring(
    ContentLockState& lock, DaemonQueryClient client, EventEmitter emit,
    zq_observability::Span span) {
    auto unlocked = co_await request_keyring_unlock(client);
    if (!unlocked) co_return zq::fail(daemon_failure(unlocked.error()));
    if (!*unlocked) {
        log::debug(span, kLogTarget, "Keyring did not contain a usable encryption key");
        co_return false;
    }
    grant_and_notify(lock, emit, span,
                     "Content unlocked with the keyring after explicit user action");
    co_return true;
}

asio::awaitable<zq::Status<ContentUnlockError>> unlock_content_with_passphrase(
    ContentLockState& lock, DaemonQueryClient client, std::string passphrase, EventEmitter emit,
    zq_observability::Span span) {
    auto sent = co_await request_passphrase_unlock(client, passphrase);
    if (!sent) {
        // Only the code is logged: the daemon's message and body stay out of the log.
        const ContentUnlockError failure = classify_unlock_failure(sent.error());
        log::warn(span, kLogTarget, "Content unlock rejected",
                  {{"error_code", variant_name(failure)}});
        co_return zq::fail(failure);
    }
    grant_and_notify(lock, emit, span, "Content unlocked after passphrase verification");
    co_return zq::ok();
}

void open_content_unlock(const std::function<void()>& show_main_window,
                         const zq_observability::Span& span) {
    log::debug(span, kLogTarget, "Opening main window for content authentication");
    if (show_main_window) show_main_window();
}

ContentUnlockError classify_unlock_failure(const DaemonClientError& failure) {
    if (failure.kind != DaemonClientError::Kind::Status || !failure.code)
        return ContentUnlockError::Internal;
    for (const auto& code : kUnlockCodes) {
        if (code.error == ContentUnlockError::Internal) break;
        if (code.wire == *failure.code) return code.error;
    }
    return ContentUnlockError::Internal;
}

std::string_view wire_code(ContentUnlockError error) {
    return entry(error).wire;
}

std::string_view variant_name(ContentUnlockError error) {
    return entry(error).name;
}

boost::json::value content_unlock_error_to_json(ContentUnlockError error) {
    return boost::json::object{{"code", wire_code(error)}};
}

// ---- The commands

namespace {

CommandOutcome command_error_reply(const CommandError& error) {
    return CommandOutcome::failure(error::command_error_to_json(error));
}

CommandOutcome missing_state_reply(std::string_view type_name) {
    return command_error_reply(
        error::internal_command_error(std::string(type_name) + " is not managed"));
}

}  // namespace

asio::awaitable<CommandOutcome> get_content_unlocked_body(CommandCall& call) {
    auto lock = call.state<ContentLockState>();
    if (!lock) co_return missing_state_reply("ContentLockState");
    auto connection = call.state<zq_daemon_client::DaemonConnectionState>();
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

    // Either form of the request: the wrapper has checked that it reads.
    auto request = call.arg<ContentUnlockRequest>("request");
    auto unlocked = co_await unlock_content_with_passphrase(
        *lock, *client, std::move(request.passphrase), app_event_emitter(call.app()), call.span());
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

CommandSpec get_content_unlocked_command() {
    return command("get_content_unlocked", " Whether the encrypted content is unlocked.", {},
                   returns<bool>(ErrorShape::CommandError), "command.content_lock.status",
                   get_content_unlocked_body);
}
CommandSpec get_profile_recovery_command() {
    return command("get_profile_recovery", " The daemon's profile recovery status.", {},
                   returns<ProfileRecoveryResponse>(ErrorShape::CommandError),
                   "command.profile_recovery.status", get_profile_recovery_body);
}
CommandSpec unlock_content_command() {
    return command("unlock_content", " Unlocks the encrypted content with the user's passphrase.",
                   {arg<ContentUnlockRequest>("request")},
                   returns<void>(ErrorShape::ContentUnlockError), "command.content_lock.unlock",
                   unlock_content_body);
}
CommandSpec unlock_content_from_keyring_command() {
    return command("unlock_content_from_keyring",
                   " Unlocks the encrypted content with the key in the system keyring.", {},
                   returns<bool>(ErrorShape::CommandError),
                   "command.content_lock.unlock_from_keyring", unlock_content_from_keyring_body);
}
CommandSpec show_content_unlock_command() {
    return command("show_content_unlock", " Brings the unlock screen to the front.", {},
                   returns_nothing(), "command.content_lock.show",
                   [](CommandCall& call) { return show_content_unlock_body(call); });
}

}  // namespace zq_shell::commands::content_lock
