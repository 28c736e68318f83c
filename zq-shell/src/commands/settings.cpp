#include "commands/settings.hpp"

#include <zq_desktop/shortcuts/settings_update.hpp>
#include <zq_json/write.hpp>

#include "quick_panel/blocking.hpp"
#include "quick_panel/folder_picker.hpp"
#include "quick_panel/internal.hpp"
#include "quick_panel/quick_panel.hpp"
#include "quick_panel/settings_store.hpp"

// The settings pages' keyboard shortcuts, which share the quick panel's registration and update
// lock, and their folder picker.
namespace zq_shell::commands::settings {
namespace {

namespace asio = boost::asio;
namespace sc = zq_desktop::shortcuts;
namespace panel = zq_shell::quick_panel;

CommandOutcome command_failure(const error::CommandError& e) {
    return CommandOutcome::failure(error::command_error_to_json(e));
}

// Saves the map and keeps the toggle shortcut's registration in step.
asio::awaitable<CommandOutcome> update_keyboard_shortcuts(CommandCall& call) {
    auto& app = call.app();
    auto shortcuts = call.arg<std::map<std::string, std::optional<ShortcutKeyDto>>>("shortcuts");
    call.span().record("shortcut_count", static_cast<std::uint64_t>(shortcuts.size()));
    auto deps = panel::detail::settings_deps(app);
    if (!deps)
        co_return error::failure_reply(ErrorShape::CommandError, deps.error() + " is not managed");
    auto lock = panel::detail::state_of<panel::KeyboardShortcutsUpdateLock>(app);
    co_await lock->acquire();
    panel::KeyboardShortcutsUpdateLock::Guard guard(lock);
    auto store = panel::detail::open_store(*deps);
    if (!store) co_return command_failure(error::internal_command_error(store.error()));
    sc::ShortcutPatch patch;
    patch.insert(shortcuts.begin(), shortcuts.end());
    auto current = panel::detail::state_of<panel::CurrentShortcuts>(app);
    auto apply = [&] {
        auto context = panel::detail::shortcut_context(app, **store, *current);
        return sc::update_keyboard_shortcuts(context, patch);
    };
    auto merged = co_await panel::detail::run_blocking(deps->runtime->blocking(), apply);
    if (!merged) co_return command_failure(panel::detail::to_command_error(merged.error()));
    UpdateKeyboardShortcutsResult result;
    result.keyboard_shortcuts.insert(merged->begin(), merged->end());
    co_return CommandOutcome::success(zq_json::to_json(result));
}

// The folder the user picked (absolute path text), null when cancelled.
asio::awaitable<CommandOutcome> pick_directory(CommandCall& call) {
    auto picked = co_await panel::pick_folder(call.app());
    if (!picked) co_return command_failure(error::internal_command_error(picked.error()));
    if (!*picked) co_return CommandOutcome::success(nullptr);
    co_return CommandOutcome::success(boost::json::value(**picked));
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
