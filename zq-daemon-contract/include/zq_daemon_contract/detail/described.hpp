#pragma once
// Shorthand for the type attributes of the daemon's records: every record of the daemon's
// interface travels with camelCase member names, every enumeration by its own rule.

#include <string_view>
#include <zq_json/traits.hpp>

#define ZQ_CONTRACT_RECORD(Type, Module)                                           \
    template <>                                                                    \
    struct zq_json::described<zq_daemon_contract::Type> : zq_json::type_defaults { \
        static constexpr std::string_view name = #Type;                            \
        static constexpr std::string_view module = Module;                         \
        static constexpr Rename rename = Rename::CamelCase;                        \
    };

// A record some of whose members take a default when absent; `Defaults` names a
// std::array<std::string_view, N> of their source names.
#define ZQ_CONTRACT_RECORD_WITH_DEFAULTS(Type, Module, Defaults)                   \
    template <>                                                                    \
    struct zq_json::described<zq_daemon_contract::Type> : zq_json::type_defaults { \
        static constexpr std::string_view name = #Type;                            \
        static constexpr std::string_view module = Module;                         \
        static constexpr Rename rename = Rename::CamelCase;                        \
        static constexpr std::span<const std::string_view> defaulted = Defaults;   \
    };

// A record written with some optional members left out when empty; `Omitted` names a
// std::array<std::string_view, N> of their source names.
#define ZQ_CONTRACT_RECORD_OMITTING(Type, Module, Omitted)                                \
    template <>                                                                           \
    struct zq_json::described<zq_daemon_contract::Type> : zq_json::type_defaults {        \
        static constexpr std::string_view name = #Type;                                   \
        static constexpr std::string_view module = Module;                                \
        static constexpr Rename rename = Rename::CamelCase;                               \
        static constexpr std::span<const std::string_view> omitted_when_absent = Omitted; \
    };

#define ZQ_CONTRACT_ENUM(Type, Module, Rule)                                       \
    template <>                                                                    \
    struct zq_json::described<zq_daemon_contract::Type> : zq_json::type_defaults { \
        static constexpr std::string_view name = #Type;                            \
        static constexpr std::string_view module = Module;                         \
        static constexpr Rename rename = Rule;                                     \
    };
