#include "zq_shell/commands/content_lock.hpp"

#include <zq_daemon_contract/encryption.hpp>

#include "zq_shell/content_lock/command_bodies.hpp"

// The bodies live with the content lock; the states they take (ContentLockState,
// DaemonConnectionState, DaemonQueryClient) are looked up there.
namespace zq_shell::commands::content_lock {
namespace {

using zq_daemon_contract::api::dto::encryption::ProfileRecoveryResponse;

boost::asio::awaitable<CommandOutcome> get_content_unlocked(CommandCall& call) {
    return get_content_unlocked_body(call);
}
boost::asio::awaitable<CommandOutcome> get_profile_recovery(CommandCall& call) {
    return get_profile_recovery_body(call);
}
boost::asio::awaitable<CommandOutcome> unlock_content(CommandCall& call) {
    return unlock_content_body(call);
}
boost::asio::awaitable<CommandOutcome> unlock_content_from_keyring(CommandCall& call) {
    return unlock_content_from_keyring_body(call);
}
boost::asio::awaitable<CommandOutcome> show_content_unlock(CommandCall& call) {
    return show_content_unlock_body(call);
}

}  // namespace

CommandSpec get_content_unlocked_command() {
    return command("get_content_unlocked", " Whether the encrypted content is unlocked.", {},
                   returns<bool>(ErrorShape::CommandError), "command.content_lock.status",
                   get_content_unlocked);
}
CommandSpec get_profile_recovery_command() {
    return command("get_profile_recovery", " The daemon's profile recovery status.", {},
                   returns<ProfileRecoveryResponse>(ErrorShape::CommandError),
                   "command.profile_recovery.status", get_profile_recovery);
}
CommandSpec unlock_content_command() {
    return command("unlock_content", " Unlocks the encrypted content with the user's passphrase.",
                   {arg<ContentUnlockRequest>("request")},
                   returns<void>(ErrorShape::ContentUnlockError), "command.content_lock.unlock",
                   unlock_content);
}
CommandSpec unlock_content_from_keyring_command() {
    return command("unlock_content_from_keyring",
                   " Unlocks the encrypted content with the key in the system keyring.", {},
                   returns<bool>(ErrorShape::CommandError),
                   "command.content_lock.unlock_from_keyring", unlock_content_from_keyring);
}
CommandSpec show_content_unlock_command() {
    return command("show_content_unlock", " Brings the unlock screen to the front.", {},
                   returns_nothing(), "command.content_lock.show", show_content_unlock);
}

}  // namespace zq_shell::commands::content_lock
