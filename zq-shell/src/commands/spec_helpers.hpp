#pragma once
// Shorthand for declaring commands in the command modules.

#include "commands/invocation.hpp"

namespace zq_shell::commands {

inline CommandSpec command(std::string name, std::string doc, std::vector<ParamSpec> params,
                           ResultSpec result, std::string span, CommandBody body,
                           std::vector<std::string> span_fields = {}) {
    CommandSpec s;
    s.name = std::move(name);
    s.doc = std::move(doc);
    s.params = std::move(params);
    s.result = std::move(result);
    s.span = std::move(span);
    s.body = std::move(body);
    s.span_fields = std::move(span_fields);
    return s;
}

}  // namespace zq_shell::commands

// Declares the described<> traits of a type in one line.
#define ZQ_SHELL_DESCRIBED(Type, Name, Module, Rule)           \
    template <>                                                \
    struct zq_json::described<Type> : zq_json::type_defaults { \
        static constexpr std::string_view name = Name;         \
        static constexpr std::string_view module = Module;     \
        static constexpr zq_json::Rename rename = Rule;        \
    };
