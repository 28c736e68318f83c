#include "zq_shell/commands/content_lock.hpp"

#include <zq_daemon_contract/encryption.hpp>

// Each body below is the one place its command's work goes once the content lock is built; until
// then it answers that the feature is not available. The owner also adds the shared states
// (`state`: ContentLockState, `connection`: DaemonConnectionState, `query`: DaemonQueryClient)
// to the parameter lists, in the order given there.
namespace zq_shell::commands::content_lock {
namespace {

using zq_daemon_contract::api::dto::encryption::ProfileRecoveryResponse;

boost::asio::awaitable<CommandOutcome> get_content_unlocked(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> get_profile_recovery(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> unlock_content(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> unlock_content_from_keyring(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> show_content_unlock(CommandCall& call) {
    return not_available(call);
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
