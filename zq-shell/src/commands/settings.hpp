#pragma once
// Keyboard shortcut settings and the folder picker of the settings pages.

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>
#include <zq_daemon_contract/settings.hpp>

#include "commands/spec_helpers.hpp"

namespace zq_shell::commands::settings {

// The daemon settings record's own shortcut value: the pages send and receive it unconverted.
using ShortcutKeyDto = zq_daemon_contract::ShortcutKeyDto;

struct UpdateKeyboardShortcutsResult {
    std::unordered_map<std::string, ShortcutKeyDto> keyboard_shortcuts;
};
BOOST_DESCRIBE_STRUCT(UpdateKeyboardShortcutsResult, (), (keyboard_shortcuts))

CommandSpec update_keyboard_shortcuts_command();
CommandSpec pick_directory_command();

}  // namespace zq_shell::commands::settings

ZQ_SHELL_DESCRIBED(zq_shell::commands::settings::UpdateKeyboardShortcutsResult,
                   "UpdateKeyboardShortcutsResult", "zq_shell::commands::settings",
                   zq_json::Rename::CamelCase)
