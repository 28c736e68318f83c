#pragma once
// The content lock as the pages see it: is content unlocked, is a profile recovery under way,
// unlock with the keyring or a passphrase, and bring up the unlock screen.
//
// The work of each command is a function of the states it needs and the span the wrapper opened,
// so it can be driven directly; the command bodies take those states from the running call.
//
// Everything but the grant is taken by value: the coroutines may outlive the caller's full
// expression, and every one of these values is cheap to copy. The grant must outlive the call.

#include <boost/asio/awaitable.hpp>
#include <boost/json/value.hpp>
#include <functional>
#include <string>
#include <string_view>
#include <zq/result.hpp>
#include <zq_daemon_client/connection.hpp>
#include <zq_observability/log.hpp>

#include "commands/spec_helpers.hpp"
#include "content_lock/daemon_calls.hpp"
#include "content_lock/state.hpp"
#include "zq_shell/commands/error.hpp"

namespace zq_shell::commands::content_lock {

// `{"passphrase": text}`, or `[text]`.
struct ContentUnlockRequest {
    std::string passphrase;
};
BOOST_DESCRIBE_STRUCT(ContentUnlockRequest, (), (passphrase))

using error::CommandError;
using error::ContentUnlockError;

inline constexpr std::string_view kLogTarget = "zq_shell::commands::content_lock";
// Sent to every window with a null payload after an unlock; listeners only take it as a hint to
// ask `get_content_unlocked` again.
inline constexpr std::string_view kContentLockChangedEvent = "content-lock-changed";

// Sends an event to every window and native listener; an error text when that failed.
using EventEmitter = std::function<zq::Status<std::string>(std::string_view event,
                                                           const boost::json::value& payload)>;
// The application's broadcast as an EventEmitter.
EventEmitter app_event_emitter(zq_webview::App& app);

// Builds the client a status query reads the daemon settings with.
using SettingsClientFactory = std::function<zq::Result<DaemonQueryClient, std::string>(
    const zq_daemon_client::SharedConnectionState&)>;
// A fresh client of type "gui" with its own HTTP client over the shared connection state.
zq::Result<DaemonQueryClient, std::string> build_settings_client(
    const zq_daemon_client::SharedConnectionState& connection);

// `get_content_unlocked`: true exactly when the grant is Unlocked and the daemon's session is
// ready. While the grant is Unknown the first query decides it from `security.autoUnlockEnabled`.
// Any daemon failure is InternalError with the client error's text, and nothing is written.
boost::asio::awaitable<zq::Result<bool, CommandError>> query_content_unlocked(
    ContentLockState& lock, DaemonQueryClient client,
    zq_daemon_client::SharedConnectionState connection, zq_observability::Span span,
    SettingsClientFactory make_settings_client = build_settings_client);

// `get_profile_recovery`: the daemon's recovery record, passed on unchanged.
boost::asio::awaitable<zq::Result<ProfileRecoveryResponse, CommandError>> query_profile_recovery(
    DaemonQueryClient client, zq_observability::Span span);

// `unlock_content_from_keyring`: true when unlocked (grant set, event sent), false when the keyring
// held no usable key (nothing changed); a failed request is InternalError and changes nothing.
boost::asio::awaitable<zq::Result<bool, CommandError>> unlock_content_with_keyring(
    ContentLockState& lock, DaemonQueryClient client, EventEmitter emit,
    zq_observability::Span span);

// `unlock_content`: on success the grant is Unlocked and the event sent; a failure is classified
// into the ContentUnlockError the page shows and changes nothing. The passphrase goes only into
// the request body.
boost::asio::awaitable<zq::Status<ContentUnlockError>> unlock_content_with_passphrase(
    ContentLockState& lock, DaemonQueryClient client, std::string passphrase, EventEmitter emit,
    zq_observability::Span span);

// `show_content_unlock`: brings up the main window, whose page then shows its unlock screen.
void open_content_unlock(const std::function<void()>& show_main_window,
                         const zq_observability::Span& span);

// The code the daemon answered, compared exactly with the known codes; every other failure
// (no connection, session, transport, unreadable body, no code) is Internal.
ContentUnlockError classify_unlock_failure(const DaemonClientError& failure);
// "WRONG_PASSPHRASE", …, "INTERNAL".
std::string_view wire_code(ContentUnlockError error);
// "WrongPassphrase", …, "Internal": the form log lines carry.
std::string_view variant_name(ContentUnlockError error);
// {"code": "<wire code>"}, nothing else: the page picks its own text.
boost::json::value content_unlock_error_to_json(ContentUnlockError error);

// ---- The commands. Shared states are looked up by type (ContentLockState,
// zq_daemon_client::DaemonConnectionState, DaemonQueryClient); a missing one is answered as an
// internal error in the command's declared shape.

CommandSpec get_content_unlocked_command();
CommandSpec get_profile_recovery_command();
CommandSpec unlock_content_command();
CommandSpec unlock_content_from_keyring_command();
CommandSpec show_content_unlock_command();

// The bodies, for tests that run them under specs of their own.
boost::asio::awaitable<CommandOutcome> get_content_unlocked_body(CommandCall& call);
boost::asio::awaitable<CommandOutcome> get_profile_recovery_body(CommandCall& call);
boost::asio::awaitable<CommandOutcome> unlock_content_body(CommandCall& call);
boost::asio::awaitable<CommandOutcome> unlock_content_from_keyring_body(CommandCall& call);
// `show_main_window` re-creates the main window if needed and reveals it once its page is ready.
boost::asio::awaitable<CommandOutcome> show_content_unlock_body(
    CommandCall& call, std::function<void(zq_webview::App&)> show_main_window);
// The same through the managed zq_shell::app::MainWindow (which hands the work to the main thread);
// nothing is shown when it is not managed, and the reply is null either way.
boost::asio::awaitable<CommandOutcome> show_content_unlock_body(CommandCall& call);

}  // namespace zq_shell::commands::content_lock

template <>
struct zq_json::described<zq_shell::commands::content_lock::ContentUnlockRequest>
    : zq_json::type_defaults {
    static constexpr std::string_view name = "ContentUnlockRequest";
    static constexpr std::string_view module = "zq_shell::commands::content_lock";
    static constexpr bool accept_array = true;
};
