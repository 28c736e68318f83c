#include "zq_shell/commands/tray.hpp"

// The body is the tray's to fill; it also adds the shared state (`tray`: TrayState) in front of
// the argument, and records `language` into its span.
namespace zq_shell::commands::tray {
namespace {

boost::asio::awaitable<CommandOutcome> set_tray_language(CommandCall& call) {
    return not_available(call);
}

}  // namespace

CommandSpec set_tray_language_command() {
    return command("set_tray_language", " Relabels the tray menu for a language.",
                   {arg<std::string>("language")}, returns<void>(ErrorShape::Text),
                   "command.tray.set_language", set_tray_language, {"language"});
}

}  // namespace zq_shell::commands::tray
