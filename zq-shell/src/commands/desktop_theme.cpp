#include "commands/desktop_theme.hpp"

#include <zq_json/write.hpp>
#include <zq_observability/log.hpp>

#include "app/async_runtime.hpp"
#include "desktop_theme/desktop_theme.hpp"
#include "quick_panel/blocking.hpp"
#include "runtime.hpp"

namespace zq_shell::desktop_theme {
namespace {

using namespace commands;
namespace log = zq_observability::log;
constexpr std::string_view kTarget = "zq_shell::desktop_theme";

ParamSpec state_param() {
    return state<DesktopThemeState>("state", "DesktopThemeState");
}

std::optional<std::filesystem::path> data_dir(const CommandCall& call) {
    auto runtime = call.state<ShellAppRuntime>();
    if (!runtime) return std::nullopt;
    return runtime->app_data_root();
}

boost::asio::awaitable<CommandOutcome> get_desktop_theme(CommandCall& call) {
    auto snapshot = query_desktop_theme(*call.state<DesktopThemeState>());
    co_return CommandOutcome::success(zq_json::to_json(snapshot));
}

boost::asio::awaitable<CommandOutcome> set_follow_omarchy_theme(CommandCall& call) {
    const bool enabled = call.arg<bool>("enabled");
    auto state = call.state<DesktopThemeState>();
    auto save = [state, dir = data_dir(call), enabled] {
        return save_follow_preference(*state, dir, enabled);
    };
    zq::Result<DesktopThemeSnapshot, std::string> saved = zq::fail(std::string());
    try {
        if (auto runtime = call.state<app::AsyncRuntime>())
            saved = co_await quick_panel::detail::run_blocking(runtime->blocking(), save);
        else
            saved = save();
    } catch (...) {
        saved = zq::fail(std::string("Desktop preference task failed"));
    }
    if (!saved) {
        log::warn(kTarget, "Desktop preference save failed",
                  {{"error", saved.error()}, {"error_kind", "preference_save_failed"}});
        co_return CommandOutcome::failure(boost::json::string(saved.error()));
    }
    log::debug(kTarget, "Desktop theme preference saved", {{"enabled", enabled}});
    auto payload = zq_json::to_json(*saved);
    call.app().emit("desktop-theme://changed", payload);
    co_return CommandOutcome::success(std::move(payload));
}

}  // namespace

commands::CommandSpec get_desktop_theme_command() {
    return command("get_desktop_theme", " The current desktop theme.", {state_param()},
                   returns<DesktopThemeSnapshot>(ErrorShape::Text), "command.get_desktop_theme",
                   get_desktop_theme);
}
commands::CommandSpec set_follow_omarchy_theme_command() {
    return command(
        "set_follow_omarchy_theme", " Follows, or stops following, the Omarchy desktop theme.",
        {state_param(), arg<bool>("enabled")}, returns<DesktopThemeSnapshot>(ErrorShape::Text),
        "command.set_follow_omarchy_theme", set_follow_omarchy_theme);
}

}  // namespace zq_shell::desktop_theme
