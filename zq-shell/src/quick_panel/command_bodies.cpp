#include <functional>
#include "zq_shell/quick_panel/command_bodies.hpp"

#include <zq_daemon_client/connection.hpp>
#include <zq_desktop/quick_panel/availability.hpp>
#include <zq_desktop/quick_panel/keystrokes.hpp>
#include <zq_desktop/shortcuts/settings_update.hpp>
#include <zq_json/read.hpp>
#include <zq_json/write.hpp>
#include <zq_webview/main_thread.hpp>

#include "quick_panel/blocking.hpp"
#include "quick_panel/settings_store.hpp"
#include "zq_shell/app/async_runtime.hpp"
#include "zq_shell/commands/quick_panel.hpp"
#include "zq_shell/commands/settings.hpp"
#include "zq_shell/quick_panel/quick_panel.hpp"

namespace zq_shell::quick_panel {
namespace {

namespace asio = boost::asio;
namespace error = commands::error;
namespace qp = zq_desktop::quick_panel;
namespace sc = zq_desktop::shortcuts;
namespace cmd = commands::quick_panel;

using error::CommandError;
using error::CommandErrorCode;
using error::ErrorShape;

CommandOutcome text_failure(std::string message) {
    return error::failure_reply(ErrorShape::Text, std::move(message));
}

CommandOutcome command_failure(const CommandError& e) {
    return CommandOutcome::failure(error::command_error_to_json(e));
}

CommandOutcome command_failure(const sc::SettingsCommandError& e) {
    return command_failure(CommandError::make(e.code == sc::SettingsErrorCode::Conflict
                                                  ? CommandErrorCode::Conflict
                                                  : CommandErrorCode::InternalError,
                                              e.message));
}

CommandOutcome settings_reply(const zq::Status<sc::SettingsCommandError>& result) {
    if (!result) return command_failure(result.error());
    return CommandOutcome::success(nullptr);
}

CommandOutcome missing_state(ErrorShape shape, std::string_view type_name) {
    return error::failure_reply(shape, std::string(type_name) + " is not managed");
}

template <class S>
std::shared_ptr<S> managed(zq_webview::App& app) {
    if (auto s = app.state<S>()) return s;
    ensure_quick_panel_state(app);
    return app.state<S>();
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

// What every settings command needs besides its own arguments.
struct SettingsDeps {
    std::shared_ptr<app::AsyncRuntime> runtime;
    std::shared_ptr<zq_daemon_client::DaemonConnectionState> connection;
};

std::variant<SettingsDeps, CommandOutcome> settings_deps(CommandCall& call) {
    SettingsDeps deps{call.state<app::AsyncRuntime>(),
                      call.state<zq_daemon_client::DaemonConnectionState>()};
    if (!deps.runtime) return missing_state(ErrorShape::CommandError, "AsyncRuntime");
    if (!deps.connection) return missing_state(ErrorShape::CommandError, "DaemonConnectionState");
    return deps;
}

// A fresh daemon client per command, as the settings commands build theirs.
zq::Result<std::unique_ptr<detail::DaemonShortcutSettingsStore>, std::string> open_store(
    const SettingsDeps& deps) {
    auto client = zq_daemon_client::http::DaemonQueryClient::create(deps.connection);
    if (!client) return zq::fail(std::move(client).error());
    return std::make_unique<detail::DaemonShortcutSettingsStore>(std::move(client).value(),
                                                                 deps.runtime->executor());
}

sc::ShortcutCommandContext shortcut_context(zq_webview::App& app, sc::ShortcutSettingsStore& store,
                                            CurrentShortcuts& current) {
    return sc::ShortcutCommandContext{store, current, blocking_main_thread_runner(app),
                                      [&app] { return make_quick_panel_registry(app); }};
}

sc::ShortcutKeyDto from_page(const commands::settings::ShortcutKeyDto& key) {
    if (const auto* single = std::get_if<commands::settings::SingleShortcut>(&key.value)) {
        return sc::ShortcutKeyDto::single(single->binding);
    }
    return sc::ShortcutKeyDto::multiple(
        std::get<commands::settings::MultipleShortcuts>(key.value).bindings);
}

commands::settings::ShortcutKeyDto to_page(const sc::ShortcutKeyDto& key) {
    if (const auto* single = std::get_if<std::string>(&key.value)) {
        return {commands::settings::SingleShortcut{*single}};
    }
    return {commands::settings::MultipleShortcuts{std::get<std::vector<std::string>>(key.value)}};
}

// The number arguments of the layout commands are declared nullable for the page's sake; the
// command itself needs a number.
std::optional<CommandOutcome> require_number(CommandCall& call, std::string_view source_name,
                                             const std::optional<double>& value) {
    if (value) return std::nullopt;
    auto reason = zq_json::from_json<double>(boost::json::value(nullptr));
    return text_failure(commands::invalid_args_text(
        zq_json::lower_camel(source_name), call.spec().name,
        reason ? std::string("expected a number") : std::move(reason).error()));
}

}  // namespace

// ---- Show protocol

Body mark_quick_panel_ready_body(CommandCall& call) {
    auto& app = call.app();
    auto controller = managed<QuickPanelToggleController>(app);
    auto marked = qp::mark_quick_panel_ready(*controller, [&app]() -> zq::Status<std::string> {
        if (auto failed = post_to_main(app, [&app] { toggle_quick_panel(app); })) {
            return zq::fail(*failed);
        }
        return zq::ok();
    });
    if (!marked) co_return text_failure(marked.error());
    co_return CommandOutcome::success(nullptr);
}

Body finalize_quick_panel_show_body(CommandCall& call) {
    auto& app = call.app();
    if (auto failed = post_to_main(app, [&app] { show_and_focus_quick_panel(app); })) {
        co_return text_failure("Failed to dispatch to main thread: " + *failed);
    }
    co_return CommandOutcome::success(nullptr);
}

Body dismiss_quick_panel_body(CommandCall& call) {
    auto& app = call.app();
    if (auto failed = post_to_main(app, [&app] { close_quick_panel(app); })) {
        co_return text_failure("Failed to dispatch to main thread: " + *failed);
    }
    co_return CommandOutcome::success(nullptr);
}

Body set_quick_panel_layout_body(CommandCall& call) {
    auto& app = call.app();
    auto scale = call.arg<std::optional<double>>("scale");
    auto window_scale = call.arg<std::optional<double>>("window_scale");
    const bool expanded = call.arg<bool>("preview_expanded");
    if (auto refused = require_number(call, "scale", scale)) co_return *refused;
    if (auto refused = require_number(call, "window_scale", window_scale)) co_return *refused;
    call.span().record("scale", *scale);
    call.span().record("window_scale", *window_scale);
    call.span().record("preview_expanded", expanded);
    if (auto failed = post_to_main(
            app, [&app, s = *scale, expanded] { apply_quick_panel_layout(app, s, expanded); })) {
        co_return text_failure("Failed to dispatch to main thread: " + *failed);
    }
    co_return CommandOutcome::success(nullptr);
}

Body resolve_quick_panel_expand_side_body(CommandCall& call) {
    auto& app = call.app();
    auto scale = call.arg<std::optional<double>>("scale");
    if (auto refused = require_number(call, "scale", scale)) co_return *refused;
    call.span().record("scale", *scale);
    std::optional<qp::QuickPanelExpandSide> side;
    try {
        side = co_await zq_webview::run_on_main(
            app.backend(), [&app, s = *scale] { return resolve_quick_panel_expand_side(app, s); });
    } catch (...) {
    }
    if (!side) co_return text_failure("Main thread dropped expand-side result");
    auto wire = *side == qp::QuickPanelExpandSide::Left ? cmd::QuickPanelExpandSide::Left
                                                        : cmd::QuickPanelExpandSide::Right;
    co_return CommandOutcome::success(zq_json::to_json(wire));
}

// ---- Pasting and typing

Body paste_to_previous_app_body(CommandCall& call) {
    auto& app = call.app();
    auto runtime = call.state<app::AsyncRuntime>();
    if (!runtime) co_return missing_state(ErrorShape::Text, "AsyncRuntime");
    auto paste = [&app] {
        return qp::paste_to_previous_app(blocking_main_thread_runner(app),
                                         [&app] { return send_paste_keystrokes(app); });
    };
    auto pasted = co_await detail::run_blocking(runtime->blocking(), paste);
    if (!pasted) co_return text_failure(pasted.error());
    co_return CommandOutcome::success(nullptr);
}

Body type_file_paths_to_previous_app_body(CommandCall& call) {
    auto& app = call.app();
    auto request = call.arg<cmd::FilePathInputRequest>("request");
    call.span().record("path_count", static_cast<std::uint64_t>(request.file_paths.size()));
    auto runtime = call.state<app::AsyncRuntime>();
    if (!runtime) co_return missing_state(ErrorShape::Text, "AsyncRuntime");
    const auto& paths = request.file_paths;
    auto type = [&app, &paths] {
        return qp::type_file_paths_to_previous_app(
            blocking_main_thread_runner(app),
            [&app, &paths] { return type_text_into_previous_app(app, paths); });
    };
    auto typed = co_await detail::run_blocking(runtime->blocking(), type);
    if (!typed) co_return text_failure(typed.error());
    co_return CommandOutcome::success(nullptr);
}

// ---- Settings

Body set_quick_panel_position_body(CommandCall& call) {
    auto& app = call.app();
    auto position = call.arg<cmd::QuickPanelPositionArg>("position");
    call.span().record("position", position == cmd::QuickPanelPositionArg::FollowCursor
                                       ? "follow_cursor"
                                       : "center");
    auto deps = settings_deps(call);
    if (auto* refused = std::get_if<CommandOutcome>(&deps)) co_return *refused;
    auto& d = std::get<SettingsDeps>(deps);
    auto store = open_store(d);
    if (!store) co_return command_failure(error::internal_command_error(store.error()));
    auto services = managed<QuickPanelServices>(app);
    const auto mode = position == cmd::QuickPanelPositionArg::FollowCursor
                          ? qp::QuickPanelPosition::FollowCursor
                          : qp::QuickPanelPosition::Center;
    auto save = [&store, &services, mode] {
        return sc::set_quick_panel_position(**store, services->placement, mode);
    };
    auto saved = co_await detail::run_blocking(d.runtime->blocking(), save);
    co_return settings_reply(saved);
}

namespace {
using PanelSetting =
    std::function<zq::Status<sc::SettingsCommandError>(sc::QuickPanelCommandContext&)>;

// The quick-panel settings commands share their steps: the update lock, the settings store, the
// registered shortcuts, the double-tap monitor and the toggle controller, then one change applied
// on a blocking worker.
boost::asio::awaitable<CommandOutcome> apply_panel_setting(CommandCall& call, PanelSetting change) {
    auto& app = call.app();
    auto deps = settings_deps(call);
    if (auto* refused = std::get_if<CommandOutcome>(&deps)) co_return *refused;
    auto& d = std::get<SettingsDeps>(deps);
    auto lock = managed<KeyboardShortcutsUpdateLock>(app);
    co_await lock->acquire();
    KeyboardShortcutsUpdateLock::Guard guard(lock);
    auto store = open_store(d);
    if (!store) co_return command_failure(error::internal_command_error(store.error()));
    auto current = managed<CurrentShortcuts>(app);
    auto monitor = managed<ModifierDoubleTapMonitor>(app);
    auto controller = managed<QuickPanelToggleController>(app);
    auto apply = [&] {
        sc::QuickPanelCommandContext context{shortcut_context(app, **store, *current), *monitor,
                                             *controller, [&app] { pre_create_quick_panel(app); }};
        return change(context);
    };
    auto result = co_await detail::run_blocking(d.runtime->blocking(), apply);
    co_return settings_reply(result);
}
}  // namespace

Body set_quick_panel_enabled_body(CommandCall& call) {
    const bool enabled = call.arg<bool>("enabled");
    call.span().record("enabled", enabled);
    PanelSetting change = [enabled](sc::QuickPanelCommandContext& context) {
        return sc::set_quick_panel_enabled(context, enabled);
    };
    co_return co_await apply_panel_setting(call, std::move(change));
}

Body set_quick_panel_double_tap_modifier_body(CommandCall& call) {
    auto modifier = call.arg<cmd::QuickPanelDoubleTapModifierArg>("modifier");
    const auto code = static_cast<sc::DoubleTapModifier>(static_cast<int>(modifier));
    call.span().record(
        "modifier", std::string(zq_desktop::modifier_double_tap_monitor::modifier_wire_name(code)));
    PanelSetting change = [code](sc::QuickPanelCommandContext& context) {
        return sc::set_quick_panel_double_tap_modifier(context, code);
    };
    co_return co_await apply_panel_setting(call, std::move(change));
}

Body get_quick_panel_double_tap_availability_body(CommandCall& call) {
    auto services = managed<QuickPanelServices>(call.app());
    auto availability = qp::double_tap_availability(services->platform.x11_session);
    auto wire = static_cast<modifier_double_tap_platform::ModifierDoubleTapAvailability>(
        static_cast<int>(availability));
    co_return CommandOutcome::success(zq_json::to_json(wire));
}

Body quick_panel_uses_compositor_shortcuts_body(CommandCall& call) {
    auto services = managed<QuickPanelServices>(call.app());
    co_return CommandOutcome::success(qp::quick_panel_uses_compositor_shortcuts(
        services->platform.x11_session, services->platform.wayland_session));
}

Body update_keyboard_shortcuts_body(CommandCall& call) {
    auto& app = call.app();
    auto shortcuts =
        call.arg<std::map<std::string, std::optional<commands::settings::ShortcutKeyDto>>>(
            "shortcuts");
    call.span().record("shortcut_count", static_cast<std::uint64_t>(shortcuts.size()));
    auto deps = settings_deps(call);
    if (auto* refused = std::get_if<CommandOutcome>(&deps)) co_return *refused;
    auto& d = std::get<SettingsDeps>(deps);
    auto lock = managed<KeyboardShortcutsUpdateLock>(app);
    co_await lock->acquire();
    KeyboardShortcutsUpdateLock::Guard guard(lock);
    auto store = open_store(d);
    if (!store) co_return command_failure(error::internal_command_error(store.error()));
    sc::ShortcutPatch patch;
    for (const auto& [id, value] : shortcuts) {
        patch.insert_or_assign(id, value ? std::optional(from_page(*value)) : std::nullopt);
    }
    auto current = managed<CurrentShortcuts>(app);
    auto apply = [&] {
        auto context = shortcut_context(app, **store, *current);
        return sc::update_keyboard_shortcuts(context, patch);
    };
    auto merged = co_await detail::run_blocking(d.runtime->blocking(), apply);
    if (!merged) co_return command_failure(merged.error());
    commands::settings::UpdateKeyboardShortcutsResult result;
    for (const auto& [id, key] : *merged) result.keyboard_shortcuts.emplace(id, to_page(key));
    co_return CommandOutcome::success(zq_json::to_json(result));
}

}  // namespace zq_shell::quick_panel
