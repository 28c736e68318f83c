#pragma once
// The content-lock commands as the command wrapper runs them: each takes the shared states from
// the running call, runs the body of commands.hpp under the call's span and turns the outcome into
// the reply (result JSON, or the declared error: CommandError, or ContentUnlockError for
// `unlock_content`).
//
// Shared states looked up by type: ContentLockState, zq_daemon_client::DaemonConnectionState and
// zq_daemon_client::DaemonQueryClient. A missing one is answered as an internal error in the
// command's declared shape.

#include <boost/asio/awaitable.hpp>
#include <functional>

#include "zq_shell/commands/invocation.hpp"

namespace zq_shell::commands::content_lock {

boost::asio::awaitable<CommandOutcome> get_content_unlocked_body(CommandCall& call);
boost::asio::awaitable<CommandOutcome> get_profile_recovery_body(CommandCall& call);
// Reads the argument `request` ({"passphrase": text}).
boost::asio::awaitable<CommandOutcome> unlock_content_body(CommandCall& call);
boost::asio::awaitable<CommandOutcome> unlock_content_from_keyring_body(CommandCall& call);
// `show_main_window` re-creates the main window if needed and reveals it once its page is ready.
boost::asio::awaitable<CommandOutcome> show_content_unlock_body(
    CommandCall& call, std::function<void(zq_webview::App&)> show_main_window);
// The same through the managed zq_shell::app::MainWindow (which hands the work to the main thread);
// nothing is shown when it is not managed, and the reply is null either way.
boost::asio::awaitable<CommandOutcome> show_content_unlock_body(CommandCall& call);

}  // namespace zq_shell::commands::content_lock
