#include "zq_shell/commands/settings.hpp"

// The bodies are the keyboard-shortcut settings' to fill; update_keyboard_shortcuts also adds its
// shared states (`connectionState`, `shortcutRegistry`, `updateLock`) and records `shortcut_count`.
namespace zq_shell::commands::settings {
namespace {

boost::asio::awaitable<CommandOutcome> update_keyboard_shortcuts(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> pick_directory(CommandCall& call) {
    return not_available(call);
}

}  // namespace

CommandSpec update_keyboard_shortcuts_command() {
    return command("update_keyboard_shortcuts",
                   " Saves and applies the keyboard shortcuts; null removes one.",
                   {arg<std::map<std::string, std::optional<ShortcutKeyDto>>>("shortcuts")},
                   returns<UpdateKeyboardShortcutsResult>(ErrorShape::CommandError),
                   "command.settings.update_keyboard_shortcuts", update_keyboard_shortcuts,
                   {"shortcut_count"});
}
CommandSpec pick_directory_command() {
    return command("pick_directory", " Asks the user for a folder; null when cancelled.", {},
                   returns<std::optional<std::string>>(ErrorShape::CommandError),
                   "command.settings.pick_directory", pick_directory);
}

}  // namespace zq_shell::commands::settings
