#include "commands/tray.hpp"

#include <zq_webview/main_thread.hpp>

#include "tray/tray.hpp"

namespace zq_shell::commands::tray {
namespace {

// Menu work belongs to the main thread; the tray's lock is taken there, never held while waiting.
boost::asio::awaitable<CommandOutcome> set_tray_language(CommandCall& call) {
    const auto language = call.arg<std::string>("language");
    call.span().record("language", language);
    auto state = call.app().state<zq_shell::tray::TrayState>();
    if (!state) co_return CommandOutcome::success(nullptr);
    // A named callable: GCC 12 destroys a temporary argument of a coroutine call twice.
    auto relabel = [state, language] {
        return zq_shell::tray::set_tray_language(*state, language);
    };
    auto relabelled = co_await zq_webview::run_on_main(call.app().backend(), std::move(relabel));
    if (!relabelled) co_return CommandOutcome::failure(boost::json::value(relabelled.error()));
    co_return CommandOutcome::success(nullptr);
}

}  // namespace

CommandSpec set_tray_language_command() {
    return command("set_tray_language", " Relabels the tray menu for a language.",
                   {arg<std::string>("language")}, returns<void>(ErrorShape::Text),
                   "command.tray.set_language", set_tray_language, {"language"});
}

}  // namespace zq_shell::commands::tray
