#pragma once
// The wrapper every command body runs in: take the shared states, read the JSON arguments and the
// trace (first failure is the reply, as a text), open the command's span, run the body, reply once.
//
// A command is declared once as a CommandSpec; the same declaration feeds the dispatcher and the
// bindings export, so the pages can only call what the shell answers.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/json.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <zq_json/bindings.hpp>
#include <zq_json/describe.hpp>
#include <zq_json/read.hpp>
#include <zq_json/values.hpp>
#include <zq_observability/log.hpp>
#include <zq_webview/app.hpp>
#include <zq_webview/channel.hpp>

#include "commands/trace.hpp"
#include "zq_shell/commands/error.hpp"

namespace zq_shell::commands {

using error::CommandOutcome;
using error::ErrorShape;

struct ParamSpec {
    enum class Kind { Json, State, Window };
    Kind kind = Kind::Json;
    // Json: the handler's source name in snake_case; the page sends it in lower camel case.
    // State: the parameter's name as the missing-state text gives it.
    std::string name;
    bool optional = false;
    // Json: the reader's reason when the value does not read as the parameter's type.
    // `repeated` lists the members given twice inside the value (JSON pointers relative to it).
    std::function<std::optional<std::string>(const boost::json::value&,
                                             const std::vector<std::string>& repeated)>
        check;
    std::function<zq_json::TypeExpression(zq_json::TypeRegistry&)> describe;
    // State: whether the object is registered, and its type's name.
    std::function<bool(const zq_webview::App&)> registered;
    std::string state_type;
};

template <class T>
ParamSpec arg(std::string source_name) {
    ParamSpec p;
    p.kind = ParamSpec::Kind::Json;
    p.name = std::move(source_name);
    p.optional = zq_json::is_optional_v<T>;
    p.check = [](const boost::json::value& v,
                 const std::vector<std::string>& repeated) -> std::optional<std::string> {
        auto r = zq_json::from_json<T>(v, repeated);
        if (r) return std::nullopt;
        return std::move(r).error();
    };
    p.describe = [](zq_json::TypeRegistry& reg) { return zq_json::describe_type<T>(reg); };
    return p;
}

// A page's per-call channel: a reference the window framework can resolve, else its error.
template <class M>
ParamSpec channel_arg(std::string source_name) {
    ParamSpec p = arg<zq_json::Channel<M>>(std::move(source_name));
    p.check = [](const boost::json::value& v,
                 const std::vector<std::string>&) -> std::optional<std::string> {
        auto id = zq_webview::parse_channel_reference(v);
        if (id) return std::nullopt;
        return std::move(id).error();
    };
    return p;
}

template <class S>
ParamSpec state(std::string param, std::string type_name) {
    ParamSpec p;
    p.kind = ParamSpec::Kind::State;
    p.name = std::move(param);
    p.registered = [](const zq_webview::App& app) { return app.state<S>() != nullptr; };
    p.state_type = std::move(type_name);
    return p;
}

ParamSpec calling_window();

struct ResultSpec {
    zq_json::CommandResultDescription::Form form = zq_json::CommandResultDescription::Form::None;
    std::function<zq_json::TypeExpression(zq_json::TypeRegistry&)> success;  // null: empty
    ErrorShape error = ErrorShape::None;
};

// A fallible command: success type T (void for nothing), error in the declared shape.
template <class T>
ResultSpec returns(ErrorShape error) {
    ResultSpec r;
    r.form = zq_json::CommandResultDescription::Form::Pair;
    if constexpr (!std::is_void_v<T>) {
        r.success = [](zq_json::TypeRegistry& reg) { return zq_json::describe_type<T>(reg); };
    }
    r.error = error;
    return r;
}
// A command that cannot fail and returns T.
template <class T>
ResultSpec returns_plain() {
    ResultSpec r;
    r.form = zq_json::CommandResultDescription::Form::Plain;
    r.success = [](zq_json::TypeRegistry& reg) { return zq_json::describe_type<T>(reg); };
    return r;
}
// A command that cannot fail and returns nothing.
ResultSpec returns_nothing();

class CommandCall;
using CommandBody = std::function<boost::asio::awaitable<CommandOutcome>(CommandCall&)>;

struct CommandSpec {
    std::string name;
    std::string doc;
    std::vector<ParamSpec> params;  // declaration order; the trace comes after them
    bool takes_trace = true;
    ResultSpec result;
    std::string span;                      // empty: the command opens none
    std::vector<std::string> span_fields;  // the body records these
    CommandBody body;                      // null for the two commands answered inline
};

// What a running body sees: its invocation, arguments already checked, trace and span.
class CommandCall {
  public:
    CommandCall(zq_webview::App& app, const zq_webview::Invocation& invocation,
                const CommandSpec& spec, std::optional<TraceMetadata> trace)
        : app_(app), invocation_(invocation), spec_(spec), trace_(trace) {}

    zq_webview::App& app() const { return app_; }
    const zq_webview::Invocation& invocation() const { return invocation_; }
    const CommandSpec& spec() const { return spec_; }
    const std::optional<TraceMetadata>& trace() const { return trace_; }
    const zq_observability::Span& span() const { return span_; }
    void set_span(zq_observability::Span span) { span_ = std::move(span); }

    // A JSON argument by its source name; it was checked before the body ran.
    template <class T>
    T arg(std::string_view source_name) const {
        auto key = zq_json::lower_camel(source_name);
        auto it = invocation_.args.find(key);
        static const boost::json::value null_value;
        const boost::json::value& v = it == invocation_.args.end() ? null_value : it->value();
        auto r = zq_json::from_json<T>(v);
        return r ? std::move(*r) : T{};
    }
    // A shared state; it was found registered before the body ran.
    template <class S>
    std::shared_ptr<S> state() const {
        return app_.state<S>();
    }

  private:
    zq_webview::App& app_;
    const zq_webview::Invocation& invocation_;
    const CommandSpec& spec_;
    std::optional<TraceMetadata> trace_;
    zq_observability::Span span_;
};

// Steps 2 and 3 of the wrapper: the parameters in order, then the trace. Gives the trace, or the
// text that is the call's reply. `repeated` names the members that the page's message gave twice
// (JSON pointers into the arguments object, as zq_json::parse_document reports them); a bridge
// that parsed the message into a plain DOM cannot know them and passes none.
zq::Result<std::optional<TraceMetadata>, std::string> read_parameters(
    const zq_webview::App& app, const zq_webview::Invocation& invocation, const CommandSpec& spec,
    const std::vector<std::string>& repeated = {});

// The text of an argument that failed to read.
std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view reason);

// The whole wrapped run of one invocation: replies exactly once.
boost::asio::awaitable<void> run_command(zq_webview::App& app, zq_webview::Invocation invocation,
                                         const CommandSpec& spec);

// The description of a declared command, registering the types it meets.
zq_json::CommandDescription describe_command(const CommandSpec& spec,
                                             zq_json::TypeRegistry& registry, bool asynchronous);

}  // namespace zq_shell::commands
