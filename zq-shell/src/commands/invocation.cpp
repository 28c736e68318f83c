#include "commands/invocation.hpp"

#include <algorithm>
#include <exception>

namespace zq_shell::commands {

namespace log = zq_observability::log;

ParamSpec calling_window() {
    ParamSpec p;
    p.kind = ParamSpec::Kind::Window;
    p.name = "window";
    return p;
}

ResultSpec returns_nothing() {
    return ResultSpec{};
}

std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
           "`: " + std::string(reason);
}

zq::Result<std::optional<TraceMetadata>, std::string> read_parameters(
    const zq_webview::App& app, const zq_webview::Invocation& invocation, const CommandSpec& spec,
    const std::vector<std::string>& repeated) {
    for (const auto& p : spec.params) {
        switch (p.kind) {
            case ParamSpec::Kind::State:
                if (!p.registered(app)) {
                    return zq::fail("state " + p.state_type + " is not registered (parameter `" +
                                    p.name + "` of command `" + spec.name + "`)");
                }
                break;
            case ParamSpec::Kind::Window:
                if (invocation.window_label.empty()) {
                    return zq::fail("command " + spec.name +
                                    " must be called from a webview window");
                }
                break;
            case ParamSpec::Kind::Json: {
                std::string key = zq_json::lower_camel(p.name);
                if (std::find(repeated.begin(), repeated.end(), "/" + key) != repeated.end())
                    return zq::fail(
                        invalid_args_text(key, spec.name, "duplicate field `" + key + "`"));
                auto it = invocation.args.find(key);
                bool absent = it == invocation.args.end();
                if (absent || it->value().is_null()) {
                    if (p.optional) break;
                    if (absent) {
                        return zq::fail(invalid_args_text(
                            key, spec.name,
                            "command " + spec.name + " missing required key " + key));
                    }
                }
                if (auto reason = p.check(it->value(), zq_json::repeated_within(repeated, key))) {
                    return zq::fail(invalid_args_text(key, spec.name, *reason));
                }
                break;
            }
        }
    }
    if (!spec.takes_trace) return std::optional<TraceMetadata>{};
    auto trace = read_trace_argument(invocation.args, zq_json::repeated_within(repeated, "trace"));
    if (!trace) return zq::fail(invalid_args_text("trace", spec.name, trace.error()));
    return trace;
}

boost::asio::awaitable<void> run_command(zq_webview::App& app, zq_webview::Invocation invocation,
                                         const CommandSpec& spec) {
    auto trace = read_parameters(app, invocation, spec, invocation.repeated);
    if (!trace) {
        invocation.responder.reject(boost::json::string(trace.error()));
        co_return;
    }
    CommandCall call(app, invocation, spec, *trace);
    if (!spec.span.empty()) {
        call.set_span(log::span(spec.span));
        record_trace_fields(call.span(), call.trace());
    }
    std::optional<CommandOutcome> outcome;
    std::string failure;
    try {
        outcome = co_await spec.body(call);
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown failure";
    }
    if (!outcome) {
        // A body must answer in its declared shape; one that threw still gets its caller an
        // answer rather than a call that never settles.
        log::error(
            call.span(), "zq_shell::commands", "Command body failed",
            {{"command", spec.name}, {"error_kind", "command_body_failed"}, {"error", failure}});
        outcome =
            error::failure_reply(spec.result.error, "command " + spec.name + " failed: " + failure);
    }
    if (outcome->ok) {
        invocation.responder.resolve(std::move(outcome->value));
    } else {
        invocation.responder.reject(std::move(outcome->value));
    }
}

zq_json::CommandDescription describe_command(const CommandSpec& spec,
                                             zq_json::TypeRegistry& registry, bool asynchronous) {
    zq_json::CommandDescription d;
    d.name = spec.name;
    d.doc = spec.doc;
    d.asynchronous = asynchronous;
    for (const auto& p : spec.params) {
        if (p.kind != ParamSpec::Kind::Json) continue;
        d.arguments.push_back({p.name, p.describe(registry)});
    }
    if (spec.takes_trace) {
        d.arguments.push_back(
            {"_trace", zq_json::describe_type<std::optional<TraceMetadata>>(registry)});
    }
    d.result.form = spec.result.form;
    if (spec.result.success) d.result.success = spec.result.success(registry);
    using zq_json::TypeExpression;
    switch (spec.result.error) {
        case ErrorShape::CommandError:
            d.result.error = zq_json::describe_type<error::CommandError>(registry);
            break;
        case ErrorShape::ConfigCommandError:
            d.result.error = zq_json::describe_type<error::ConfigCommandError>(registry);
            break;
        case ErrorShape::ContentUnlockError:
            d.result.error = zq_json::describe_type<error::ContentUnlockError>(registry);
            break;
        case ErrorShape::Text:
            d.result.error = TypeExpression::primitive_of(zq_json::Primitive::String);
            break;
        case ErrorShape::None:
            break;
    }
    return d;
}

}  // namespace zq_shell::commands
