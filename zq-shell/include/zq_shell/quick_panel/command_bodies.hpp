#pragma once
// The bodies of the quick panel's commands and of the keyboard-shortcut settings command. The
// command modules declare the commands; these bodies do the work.

#include <boost/asio/awaitable.hpp>

#include "zq_shell/commands/invocation.hpp"

namespace zq_shell::quick_panel {

using commands::CommandCall;
using commands::CommandOutcome;
using Body = boost::asio::awaitable<CommandOutcome>;

// Show protocol and terminal actions (answers: null or a plain error text).
Body mark_quick_panel_ready_body(CommandCall& call);
Body finalize_quick_panel_show_body(CommandCall& call);
Body dismiss_quick_panel_body(CommandCall& call);
Body set_quick_panel_layout_body(CommandCall& call);
Body resolve_quick_panel_expand_side_body(CommandCall& call);
Body paste_to_previous_app_body(CommandCall& call);
Body type_file_paths_to_previous_app_body(CommandCall& call);

// Settings (answers: null or a CommandError).
Body set_quick_panel_position_body(CommandCall& call);
Body set_quick_panel_enabled_body(CommandCall& call);
Body set_quick_panel_double_tap_modifier_body(CommandCall& call);
Body get_quick_panel_double_tap_availability_body(CommandCall& call);
Body quick_panel_uses_compositor_shortcuts_body(CommandCall& call);

// `update_keyboard_shortcuts` (argument `shortcuts`): saves the map and keeps the toggle
// shortcut's registration in step; answers UpdateKeyboardShortcutsResult or a CommandError.
Body update_keyboard_shortcuts_body(CommandCall& call);
// `pick_directory`: the folder the user picked (absolute path text), null when cancelled.
Body pick_directory_body(CommandCall& call);

}  // namespace zq_shell::quick_panel
