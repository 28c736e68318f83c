#include "zq_shell/commands/quick_panel.hpp"

#include <zq_daemon_client/connection.hpp>

#include "zq_shell/quick_panel/command_bodies.hpp"
#include "zq_shell/quick_panel/quick_panel.hpp"

// The bodies live with the quick panel; the states they share are registered by its start-up.
namespace zq_shell::commands::quick_panel {
namespace {

using modifier_double_tap_platform::ModifierDoubleTapAvailability;
namespace body = zq_shell::quick_panel;

boost::asio::awaitable<CommandOutcome> paste_to_previous_app(CommandCall& call) {
    return body::paste_to_previous_app_body(call);
}
boost::asio::awaitable<CommandOutcome> type_file_paths_to_previous_app(CommandCall& call) {
    return body::type_file_paths_to_previous_app_body(call);
}
boost::asio::awaitable<CommandOutcome> dismiss_quick_panel(CommandCall& call) {
    return body::dismiss_quick_panel_body(call);
}
boost::asio::awaitable<CommandOutcome> set_quick_panel_layout(CommandCall& call) {
    return body::set_quick_panel_layout_body(call);
}
boost::asio::awaitable<CommandOutcome> finalize_quick_panel_show(CommandCall& call) {
    return body::finalize_quick_panel_show_body(call);
}
boost::asio::awaitable<CommandOutcome> mark_quick_panel_ready(CommandCall& call) {
    return body::mark_quick_panel_ready_body(call);
}
boost::asio::awaitable<CommandOutcome> get_quick_panel_double_tap_availability(CommandCall& call) {
    return body::get_quick_panel_double_tap_availability_body(call);
}
boost::asio::awaitable<CommandOutcome> quick_panel_uses_compositor_shortcuts(CommandCall& call) {
    return body::quick_panel_uses_compositor_shortcuts_body(call);
}
boost::asio::awaitable<CommandOutcome> set_quick_panel_enabled(CommandCall& call) {
    return body::set_quick_panel_enabled_body(call);
}
boost::asio::awaitable<CommandOutcome> set_quick_panel_double_tap_modifier(CommandCall& call) {
    return body::set_quick_panel_double_tap_modifier_body(call);
}
boost::asio::awaitable<CommandOutcome> set_quick_panel_position(CommandCall& call) {
    return body::set_quick_panel_position_body(call);
}
boost::asio::awaitable<CommandOutcome> resolve_quick_panel_expand_side(CommandCall& call) {
    return body::resolve_quick_panel_expand_side_body(call);
}

ParamSpec connection_state() {
    return state<zq_daemon_client::DaemonConnectionState>("connectionState",
                                                          "DaemonConnectionState");
}
std::vector<ParamSpec> update_states() {
    return {connection_state(),
            state<body::CurrentShortcuts>("shortcutRegistry", "CurrentShortcuts"),
            state<body::ModifierDoubleTapMonitor>("modifierMonitor", "ModifierDoubleTapMonitor"),
            state<body::KeyboardShortcutsUpdateLock>("updateLock", "KeyboardShortcutsUpdateLock")};
}
template <class... P>
std::vector<ParamSpec> with(std::vector<ParamSpec> states, P... json) {
    std::vector<ParamSpec> out{std::move(json)...};
    for (auto& s : states) out.push_back(std::move(s));
    return out;
}

constexpr ErrorShape kText = ErrorShape::Text;
constexpr ErrorShape kCE = ErrorShape::CommandError;

}  // namespace

CommandSpec paste_to_previous_app_command() {
    return command("paste_to_previous_app",
                   " Pastes into the application that had focus before the panel.", {},
                   returns<void>(kText), "command.quick_panel.paste", paste_to_previous_app);
}
CommandSpec type_file_paths_to_previous_app_command() {
    return command(
        "type_file_paths_to_previous_app", " Types file paths into the application that had focus.",
        {arg<FilePathInputRequest>("request")}, returns<void>(kText),
        "command.quick_panel.type_file_paths", type_file_paths_to_previous_app, {"path_count"});
}
CommandSpec dismiss_quick_panel_command() {
    return command("dismiss_quick_panel", " Hides the quick panel.", {}, returns<void>(kText),
                   "command.quick_panel.dismiss", dismiss_quick_panel);
}
CommandSpec set_quick_panel_layout_command() {
    return command("set_quick_panel_layout", " Applies the panel's scale and preview layout.",
                   {arg<std::optional<double>>("scale"), arg<bool>("preview_expanded"),
                    arg<std::optional<double>>("window_scale")},
                   returns<void>(kText), "command.quick_panel.set_layout", set_quick_panel_layout,
                   {"scale", "window_scale", "preview_expanded"});
}
CommandSpec finalize_quick_panel_show_command() {
    return command("finalize_quick_panel_show",
                   " Completes showing the panel once its page is ready.", {}, returns<void>(kText),
                   "command.quick_panel.finalize_show", finalize_quick_panel_show);
}
CommandSpec mark_quick_panel_ready_command() {
    return command("mark_quick_panel_ready", " The panel's page has loaded.", {},
                   returns<void>(kText), "command.quick_panel.mark_ready", mark_quick_panel_ready);
}
CommandSpec get_quick_panel_double_tap_availability_command() {
    return command("get_quick_panel_double_tap_availability",
                   " Whether a modifier double tap can open the panel.", {},
                   returns<ModifierDoubleTapAvailability>(kCE),
                   "command.quick_panel.get_double_tap_availability",
                   get_quick_panel_double_tap_availability);
}
CommandSpec quick_panel_uses_compositor_shortcuts_command() {
    return command("quick_panel_uses_compositor_shortcuts",
                   " Whether the compositor owns the panel's shortcuts.", {}, returns_plain<bool>(),
                   "command.quick_panel.shortcut_backend", quick_panel_uses_compositor_shortcuts);
}
CommandSpec set_quick_panel_enabled_command() {
    return command("set_quick_panel_enabled", " Turns the quick panel on or off.",
                   with(update_states(), arg<bool>("enabled")), returns<void>(kCE),
                   "command.quick_panel.set_enabled", set_quick_panel_enabled, {"enabled"});
}
CommandSpec set_quick_panel_double_tap_modifier_command() {
    return command("set_quick_panel_double_tap_modifier",
                   " Chooses the modifier whose double tap opens the panel.",
                   with(update_states(), arg<QuickPanelDoubleTapModifierArg>("modifier")),
                   returns<void>(kCE), "command.quick_panel.set_double_tap_modifier",
                   set_quick_panel_double_tap_modifier, {"modifier"});
}
CommandSpec set_quick_panel_position_command() {
    return command("set_quick_panel_position", " Where the panel opens.",
                   with({connection_state()}, arg<QuickPanelPositionArg>("position")),
                   returns<void>(kCE), "command.quick_panel.set_position", set_quick_panel_position,
                   {"position"});
}
CommandSpec resolve_quick_panel_expand_side_command() {
    return command(
        "resolve_quick_panel_expand_side", " The side to which the panel's preview expands.",
        {arg<std::optional<double>>("scale")}, returns<QuickPanelExpandSide>(kText),
        "command.quick_panel.resolve_expand_side", resolve_quick_panel_expand_side, {"scale"});
}

}  // namespace zq_shell::commands::quick_panel
