#include "commands/desktop_theme.hpp"

// The bodies are the desktop theme's to fill; they also add the shared state
// (`state`: DesktopThemeState) in front of the arguments.
namespace zq_shell::desktop_theme {
namespace {

using namespace commands;

boost::asio::awaitable<CommandOutcome> get_desktop_theme(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> set_follow_omarchy_theme(CommandCall& call) {
    return not_available(call);
}

}  // namespace

commands::CommandSpec get_desktop_theme_command() {
    return command("get_desktop_theme", " The current desktop theme.", {},
                   returns<DesktopThemeSnapshot>(ErrorShape::Text), "command.get_desktop_theme",
                   get_desktop_theme);
}
commands::CommandSpec set_follow_omarchy_theme_command() {
    return command("set_follow_omarchy_theme",
                   " Follows, or stops following, the Omarchy desktop theme.",
                   {arg<bool>("enabled")}, returns<DesktopThemeSnapshot>(ErrorShape::Text),
                   "command.set_follow_omarchy_theme", set_follow_omarchy_theme);
}

}  // namespace zq_shell::desktop_theme
