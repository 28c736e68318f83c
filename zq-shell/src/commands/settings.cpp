#include "zq_shell/commands/settings.hpp"

#include "zq_shell/quick_panel/command_bodies.hpp"

// The bodies live with the quick panel, whose shortcut registry and update lock they share.
namespace zq_shell::commands::settings {
namespace {

boost::asio::awaitable<CommandOutcome> update_keyboard_shortcuts(CommandCall& call) {
    return zq_shell::quick_panel::update_keyboard_shortcuts_body(call);
}
boost::asio::awaitable<CommandOutcome> pick_directory(CommandCall& call) {
    return zq_shell::quick_panel::pick_directory_body(call);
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
