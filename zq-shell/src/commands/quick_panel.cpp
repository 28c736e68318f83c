#include "commands/quick_panel.hpp"

#include <functional>
#include <zq_daemon_client/connection.hpp>
#include <zq_desktop/quick_panel/availability.hpp>
#include <zq_desktop/quick_panel/keystrokes.hpp>
#include <zq_desktop/shortcuts/settings_update.hpp>
#include <zq_json/write.hpp>
#include <zq_webview/main_thread.hpp>

#include "app/async_runtime.hpp"
#include "quick_panel/blocking.hpp"
#include "quick_panel/internal.hpp"
#include "quick_panel/quick_panel.hpp"
#include "quick_panel/settings_store.hpp"

// The quick panel's commands: its show protocol and layout answer a plain text on failure, its
// settings a CommandError. The states they share are registered by the panel's start-up, or on
// first use.
namespace zq_shell::commands::quick_panel {
namespace {

namespace asio = boost::asio;
namespace qp = zq_desktop::quick_panel;
namespace sc = zq_desktop::shortcuts;
namespace panel = zq_shell::quick_panel;

using modifier_double_tap_platform::ModifierDoubleTapAvailability;
using panel::detail::state_of;
using Body = asio::awaitable<CommandOutcome>;

CommandOutcome text_failure(std::string message) {
    return error::failure_reply(ErrorShape::Text, std::move(message));
}

CommandOutcome settings_reply(const zq::Status<sc::SettingsCommandError>& result) {
    if (!result)
        return CommandOutcome::failure(
            error::command_error_to_json(panel::detail::to_command_error(result.error())));
    return CommandOutcome::success(nullptr);
}

CommandOutcome missing_state(ErrorShape shape, std::string_view type_name) {
    return error::failure_reply(shape, std::string(type_name) + " is not managed");
}

// Hands fire-and-forget work to the main thread; the text when the hand-over itself fails.
std::optional<std::string> post_to_main(zq_webview::App& app, std::function<void()> work) {
    try {
        app.backend().post_to_main(std::move(work));
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// The number arguments of the layout commands are declared nullable for the page's sake; the
// command itself needs a number.
std::optional<CommandOutcome> require_number(CommandCall& call, std::string_view source_name,
                                             const std::optional<double>& value) {
    if (value) return std::nullopt;
    auto reason = zq_json::from_json<double>(boost::json::value(nullptr));
    return text_failure(
        invalid_args_text(zq_json::lower_camel(source_name), call.spec().name,
                          reason ? std::string("expected a number") : std::move(reason).error()));
}

// ---- Show protocol and layout

Body mark_quick_panel_ready(CommandCall& call) {
    auto& app = call.app();
    auto controller = state_of<panel::QuickPanelToggleController>(app);
    auto marked = qp::mark_quick_panel_ready(*controller, [&app]() -> zq::Status<std::string> {
        if (auto failed = post_to_main(app, [&app] { panel::toggle_quick_panel(app); })) {
            return zq::fail(*failed);
        }
        return zq::ok();
    });
    if (!marked) co_return text_failure(marked.error());
    co_return CommandOutcome::success(nullptr);
}

Body finalize_quick_panel_show(CommandCall& call) {
    auto& app = call.app();
    if (auto failed = post_to_main(app, [&app] { panel::show_and_focus_quick_panel(app); })) {
        co_return text_failure("Failed to dispatch to main thread: " + *failed);
    }
    co_return CommandOutcome::success(nullptr);
}

Body dismiss_quick_panel(CommandCall& call) {
    auto& app = call.app();
    if (auto failed = post_to_main(app, [&app] { panel::close_quick_panel(app); })) {
        co_return text_failure("Failed to dispatch to main thread: " + *failed);
    }
    co_return CommandOutcome::success(nullptr);
}

Body set_quick_panel_layout(CommandCall& call) {
    auto& app = call.app();
    auto scale = call.arg<std::optional<double>>("scale");
    auto window_scale = call.arg<std::optional<double>>("window_scale");
    const bool expanded = call.arg<bool>("preview_expanded");
    if (auto refused = require_number(call, "scale", scale)) co_return *refused;
    if (auto refused = require_number(call, "window_scale", window_scale)) co_return *refused;
    call.span().record("scale", *scale);
    call.span().record("window_scale", *window_scale);
    call.span().record("preview_expanded", expanded);
    if (auto failed = post_to_main(app, [&app, s = *scale, expanded] {
            panel::apply_quick_panel_layout(app, s, expanded);
        })) {
        co_return text_failure("Failed to dispatch to main thread: " + *failed);
    }
    co_return CommandOutcome::success(nullptr);
}

Body resolve_quick_panel_expand_side(CommandCall& call) {
    auto& app = call.app();
    auto scale = call.arg<std::optional<double>>("scale");
    if (auto refused = require_number(call, "scale", scale)) co_return *refused;
    call.span().record("scale", *scale);
    std::optional<qp::QuickPanelExpandSide> side;
    try {
        side = co_await zq_webview::run_on_main(app.backend(), [&app, s = *scale] {
            return panel::resolve_quick_panel_expand_side(app, s);
        });
    } catch (...) {
    }
    if (!side) co_return text_failure("Main thread dropped expand-side result");
    auto wire = *side == qp::QuickPanelExpandSide::Left ? QuickPanelExpandSide::Left
                                                        : QuickPanelExpandSide::Right;
    co_return CommandOutcome::success(zq_json::to_json(wire));
}

// ---- Pasting and typing into the application that had focus

Body paste_to_previous_app(CommandCall& call) {
    auto& app = call.app();
    auto runtime = call.state<app::AsyncRuntime>();
    if (!runtime) co_return missing_state(ErrorShape::Text, "AsyncRuntime");
    auto paste = [&app] {
        return qp::paste_to_previous_app(panel::blocking_main_thread_runner(app),
                                         [&app] { return panel::send_paste_keystrokes(app); });
    };
    auto pasted = co_await panel::detail::run_blocking(runtime->blocking(), paste);
    if (!pasted) co_return text_failure(pasted.error());
    co_return CommandOutcome::success(nullptr);
}

Body type_file_paths_to_previous_app(CommandCall& call) {
    auto& app = call.app();
    auto request = call.arg<FilePathInputRequest>("request");
    call.span().record("path_count", static_cast<std::uint64_t>(request.file_paths.size()));
    auto runtime = call.state<app::AsyncRuntime>();
    if (!runtime) co_return missing_state(ErrorShape::Text, "AsyncRuntime");
    const auto& paths = request.file_paths;
    auto type = [&app, &paths] {
        return qp::type_file_paths_to_previous_app(
            panel::blocking_main_thread_runner(app),
            [&app, &paths] { return panel::type_text_into_previous_app(app, paths); });
    };
    auto typed = co_await panel::detail::run_blocking(runtime->blocking(), type);
    if (!typed) co_return text_failure(typed.error());
    co_return CommandOutcome::success(nullptr);
}

// ---- Settings

Body set_quick_panel_position(CommandCall& call) {
    auto& app = call.app();
    auto position = call.arg<QuickPanelPositionArg>("position");
    call.span().record(
        "position", position == QuickPanelPositionArg::FollowCursor ? "follow_cursor" : "center");
    auto deps = panel::detail::settings_deps(app);
    if (!deps) co_return missing_state(ErrorShape::CommandError, deps.error());
    auto store = panel::detail::open_store(*deps);
    if (!store)
        co_return CommandOutcome::failure(
            error::command_error_to_json(error::internal_command_error(store.error())));
    auto services = state_of<panel::QuickPanelServices>(app);
    const auto mode = position == QuickPanelPositionArg::FollowCursor
                          ? qp::QuickPanelPosition::FollowCursor
                          : qp::QuickPanelPosition::Center;
    auto save = [&store, &services, mode] {
        return sc::set_quick_panel_position(**store, services->placement, mode);
    };
    auto saved = co_await panel::detail::run_blocking(deps->runtime->blocking(), save);
    co_return settings_reply(saved);
}

using PanelSetting =
    std::function<zq::Status<sc::SettingsCommandError>(sc::QuickPanelCommandContext&)>;

// The registration-changing settings share their steps: the update lock, the settings store, the
// registered shortcuts, the double-tap monitor and the toggle controller, then one change applied
// on a blocking worker.
Body apply_panel_setting(CommandCall& call, PanelSetting change) {
    auto& app = call.app();
    auto deps = panel::detail::settings_deps(app);
    if (!deps) co_return missing_state(ErrorShape::CommandError, deps.error());
    auto lock = state_of<panel::KeyboardShortcutsUpdateLock>(app);
    co_await lock->acquire();
    panel::KeyboardShortcutsUpdateLock::Guard guard(lock);
    auto store = panel::detail::open_store(*deps);
    if (!store)
        co_return CommandOutcome::failure(
            error::command_error_to_json(error::internal_command_error(store.error())));
    auto current = state_of<panel::CurrentShortcuts>(app);
    auto monitor = state_of<panel::ModifierDoubleTapMonitor>(app);
    auto controller = state_of<panel::QuickPanelToggleController>(app);
    auto apply = [&] {
        sc::QuickPanelCommandContext context{
            panel::detail::shortcut_context(app, **store, *current), *monitor, *controller,
            [&app] { panel::pre_create_quick_panel(app); }};
        return change(context);
    };
    auto result = co_await panel::detail::run_blocking(deps->runtime->blocking(), apply);
    co_return settings_reply(result);
}

Body set_quick_panel_enabled(CommandCall& call) {
    const bool enabled = call.arg<bool>("enabled");
    call.span().record("enabled", enabled);
    PanelSetting change = [enabled](sc::QuickPanelCommandContext& context) {
        return sc::set_quick_panel_enabled(context, enabled);
    };
    co_return co_await apply_panel_setting(call, std::move(change));
}

Body set_quick_panel_double_tap_modifier(CommandCall& call) {
    auto modifier = call.arg<QuickPanelDoubleTapModifierArg>("modifier");
    const auto code = static_cast<sc::DoubleTapModifier>(static_cast<int>(modifier));
    call.span().record(
        "modifier", std::string(zq_desktop::modifier_double_tap_monitor::modifier_wire_name(code)));
    PanelSetting change = [code](sc::QuickPanelCommandContext& context) {
        return sc::set_quick_panel_double_tap_modifier(context, code);
    };
    co_return co_await apply_panel_setting(call, std::move(change));
}

Body get_quick_panel_double_tap_availability(CommandCall& call) {
    auto services = state_of<panel::QuickPanelServices>(call.app());
    auto availability = qp::double_tap_availability(services->platform.x11_session);
    auto wire = static_cast<ModifierDoubleTapAvailability>(static_cast<int>(availability));
    co_return CommandOutcome::success(zq_json::to_json(wire));
}

Body quick_panel_uses_compositor_shortcuts(CommandCall& call) {
    auto services = state_of<panel::QuickPanelServices>(call.app());
    co_return CommandOutcome::success(qp::quick_panel_uses_compositor_shortcuts(
        services->platform.x11_session, services->platform.wayland_session));
}

// ---- Declarations

ParamSpec connection_state() {
    return state<zq_daemon_client::DaemonConnectionState>("connectionState",
                                                          "DaemonConnectionState");
}
std::vector<ParamSpec> update_states() {
    return {connection_state(),
            state<panel::CurrentShortcuts>("shortcutRegistry", "CurrentShortcuts"),
            state<panel::ModifierDoubleTapMonitor>("modifierMonitor", "ModifierDoubleTapMonitor"),
            state<panel::KeyboardShortcutsUpdateLock>("updateLock", "KeyboardShortcutsUpdateLock")};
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
