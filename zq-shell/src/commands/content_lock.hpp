#pragma once
// Unlocking encrypted content and the profile recovery status.

#include <string>

#include "zq_shell/commands/spec_helpers.hpp"

namespace zq_shell::commands::content_lock {

struct ContentUnlockRequest {
    std::string passphrase;
};
BOOST_DESCRIBE_STRUCT(ContentUnlockRequest, (), (passphrase))

CommandSpec get_content_unlocked_command();
CommandSpec get_profile_recovery_command();
CommandSpec unlock_content_command();
CommandSpec unlock_content_from_keyring_command();
CommandSpec show_content_unlock_command();

}  // namespace zq_shell::commands::content_lock

template <>
struct zq_json::described<zq_shell::commands::content_lock::ContentUnlockRequest>
    : zq_json::type_defaults {
    static constexpr std::string_view name = "ContentUnlockRequest";
    static constexpr std::string_view module = "zq_shell::commands::content_lock";
    static constexpr bool accept_array = true;
};
