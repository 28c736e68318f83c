#include "commands/window_chrome.hpp"

#include "app/main_window.hpp"

namespace zq_shell::commands::window_chrome {
namespace {

namespace log = zq_observability::log;
constexpr std::string_view kTarget = "zq_shell::commands::window_chrome";

// Any window may report; only the main window's report of its current generation counts, and a
// malformed generation is ignored: the page learns nothing either way.
boost::asio::awaitable<CommandOutcome> main_window_presentation_ready(CommandCall& call) {
    if (auto main_window = call.state<app::MainWindow>()) {
        main_window->presentation_ready(call.invocation().window_label,
                                        call.arg<std::string>("generation"));
    }
    co_return CommandOutcome::success(nullptr);
}

// This desktop draws no window buttons of its own to move: the offsets are recorded and nothing
// else happens.
boost::asio::awaitable<CommandOutcome> set_traffic_light_position(CommandCall& call) {
    if (auto x = call.arg<std::optional<double>>("offset_x")) call.span().record("offset_x", *x);
    if (auto y = call.arg<std::optional<double>>("offset_y")) call.span().record("offset_y", *y);
    co_return CommandOutcome::success(nullptr);
}

}  // namespace

std::optional<std::uint64_t> parse_window_generation(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        auto d = static_cast<std::uint64_t>(c - '0');
        if (n > (UINT64_MAX - d) / 10) return std::nullopt;
        n = n * 10 + d;
    }
    return n;
}

void mark_main_window_ready(zq_webview::App& app, zq_webview::Invocation invocation,
                            const CommandSpec& spec) {
    auto trace = read_parameters(app, invocation, spec, invocation.repeated);
    if (!trace) {
        invocation.responder.reject(boost::json::string(trace.error()));
        return;
    }
    auto span = log::span(spec.span);
    record_trace_fields(span, *trace);

    if (invocation.window_label != "main") {
        log::warn(span, kTarget, "Ignoring readiness from a non-main window",
                  {{"error_kind", "unexpected_window"}, {"window", invocation.window_label}});
        invocation.responder.reject(
            boost::json::string("Only the main window may report startup readiness"));
        return;
    }
    const auto& text = invocation.args.at("generation").get_string();
    auto generation = parse_window_generation(std::string_view(text.data(), text.size()));
    if (!generation) {
        log::warn(span, kTarget, "Invalid main window generation",
                  {{"error_kind", "invalid_window_generation"}});
        invocation.responder.reject(boost::json::string("Invalid main window generation"));
        return;
    }
    log::debug(span, kTarget, "Main window frontend committed", {{"generation", *generation}});
    if (auto readiness = app.state<MainWindowReadiness>()) {
        if (readiness->commit_frontend_ready(*generation)) {
            readiness->reveal(app, invocation.window_label);
            log::info(span, kTarget, "Main window revealed after page and frontend became ready",
                      {{"generation", *generation}});
        }
    }
    invocation.responder.resolve(nullptr);
}

CommandSpec main_window_presentation_ready_command() {
    return command("main_window_presentation_ready", " The main page has drawn its first content.",
                   {calling_window(), arg<std::string>("generation")}, returns_nothing(),
                   "command.window_chrome.presentation_ready", main_window_presentation_ready);
}
CommandSpec set_traffic_light_position_command() {
    return command("set_traffic_light_position", " Moves the window's traffic-light buttons.",
                   {calling_window(), arg<std::optional<double>>("offset_x"),
                    arg<std::optional<double>>("offset_y")},
                   returns<void>(ErrorShape::Text),
                   "command.window_chrome.set_traffic_light_position", set_traffic_light_position,
                   {"offset_x", "offset_y"});
}
CommandSpec mark_main_window_ready_command() {
    return command("mark_main_window_ready", " The main page is ready to be shown.",
                   {calling_window(), arg<std::string>("generation")},
                   returns<void>(ErrorShape::Text), "command.window_chrome.mark_main_window_ready",
                   nullptr);
}

}  // namespace zq_shell::commands::window_chrome
