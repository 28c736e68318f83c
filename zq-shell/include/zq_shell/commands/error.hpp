#pragma once
// The error shapes that commands declare, and the conversions that turn a command's outcome into
// its reply. Whatever a command declares, the wrapper and the dispatcher may still reject a call
// with a plain text before the body runs.

#include <boost/json/value.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include <zq/result.hpp>
#include <zq_json/traits.hpp>

namespace zq_shell::commands::error {

enum class CommandErrorCode {
    NotFound,
    InternalError,
    Timeout,
    Cancelled,
    ValidationError,
    Conflict,
    AccessibilityPermissionRequired
};
BOOST_DESCRIBE_ENUM(CommandErrorCode, NotFound, InternalError, Timeout, Cancelled, ValidationError,
                    Conflict, AccessibilityPermissionRequired)

// One alternative per code, each carrying the message: {"code": "NotFound", "message": "…"}.
template <CommandErrorCode C>
struct Coded {
    std::string message;
    BOOST_DESCRIBE_CLASS(Coded, (), (message), (), ())
};

struct CommandError {
    using variant_type =
        std::variant<Coded<CommandErrorCode::NotFound>, Coded<CommandErrorCode::InternalError>,
                     Coded<CommandErrorCode::Timeout>, Coded<CommandErrorCode::Cancelled>,
                     Coded<CommandErrorCode::ValidationError>, Coded<CommandErrorCode::Conflict>,
                     Coded<CommandErrorCode::AccessibilityPermissionRequired>>;
    variant_type value;

    static CommandError make(CommandErrorCode code, std::string message);
    CommandErrorCode code() const { return static_cast<CommandErrorCode>(value.index()); }
    const std::string& message() const;
};

boost::json::value command_error_to_json(const CommandError& error);
// Adds only the "code" entry.
void write_command_error_code(boost::json::object& out, CommandErrorCode code);
// "not found: abc", "internal error: ", …
std::string format_command_error(const CommandError& error);
CommandError internal_command_error(std::string message);

// Any error with a display text becomes InternalError carrying that text: only the outermost
// message, never the chain of causes behind it.
template <class E>
CommandError command_error_from_error(E&& error) {
    if constexpr (std::is_convertible_v<E, std::string_view>) {
        return internal_command_error(std::string(std::string_view(error)));
    } else if constexpr (requires { error.what(); }) {
        return internal_command_error(error.what());
    } else if constexpr (requires { error.message; }) {
        return internal_command_error(std::string(error.message));
    } else {
        return internal_command_error(std::string(error.message()));
    }
}

// Errors of the configuration bundle commands, tagged by "kind".
struct ConfigCancelled {
    BOOST_DESCRIBE_CLASS(ConfigCancelled, (), (), (), ())
};
struct ConfigDaemon {
    std::uint16_t status = 0;
    std::optional<std::string> code;
    std::string message;
    BOOST_DESCRIBE_CLASS(ConfigDaemon, (), (status, code, message), (), ())
};
struct ConfigInternal {
    std::string message;
    BOOST_DESCRIBE_CLASS(ConfigInternal, (), (message), (), ())
};
struct ConfigCommandError {
    using variant_type = std::variant<ConfigCancelled, ConfigDaemon, ConfigInternal>;
    variant_type value;
};

// The error of `unlock_content`: an object holding only "code".
enum class ContentUnlockError {
    WrongPassphrase,
    CorruptedKeyMaterial,
    SetupNotCompleted,
    SpaceNotInitialized,
    ProfileRecoveryRequired,
    ProfileRecoveryPartial,
    ProfileRecoveryUnsupported,
    ProfileRecoveryPersistenceFailed,
    Internal
};
BOOST_DESCRIBE_ENUM(ContentUnlockError, WrongPassphrase, CorruptedKeyMaterial, SetupNotCompleted,
                    SpaceNotInitialized, ProfileRecoveryRequired, ProfileRecoveryPartial,
                    ProfileRecoveryUnsupported, ProfileRecoveryPersistenceFailed, Internal)

// The error codes that are normal product flow: the page that made the call handles them and they
// are never reported as failures. In plain character order.
std::vector<std::string> user_facing_error_codes();

// The declared error shape of a command.
enum class ErrorShape { CommandError, ConfigCommandError, ContentUnlockError, Text, None };

// What a command's body gives back: the JSON of its result, or the JSON of its declared error.
struct CommandOutcome {
    bool ok = true;
    boost::json::value value;

    static CommandOutcome success(boost::json::value v) { return {true, std::move(v)}; }
    static CommandOutcome failure(boost::json::value v) { return {false, std::move(v)}; }
};

// A result whose error is CommandError: success is the value's JSON (null for nothing).
CommandOutcome unit_command_reply(const zq::Status<CommandError>& result);
CommandOutcome optional_text_command_reply(
    const zq::Result<std::optional<std::string>, CommandError>& result);

// An internal failure in the declared shape (a text for commands that declare none).
CommandOutcome failure_reply(ErrorShape shape, std::string message);

}  // namespace zq_shell::commands::error

namespace zq_json {

template <zq_shell::commands::error::CommandErrorCode C>
struct described_variant<zq_shell::commands::error::Coded<C>> : variant_defaults {
    static constexpr std::string_view name = [] {
        std::string_view n;
        boost::mp11::mp_for_each<
            boost::describe::describe_enumerators<zq_shell::commands::error::CommandErrorCode>>(
            [&](auto d) {
                if (d.value == C) n = d.name;
            });
        return n;
    }();
    static constexpr bool newtype = true;
};

template <>
struct described<zq_shell::commands::error::CommandError> : type_defaults {
    static constexpr std::string_view name = "CommandError";
    static constexpr std::string_view module = "zq_shell::commands::error";
    static constexpr std::string_view tag = "code";
    static constexpr std::string_view content = "message";
};

template <>
struct described_variant<zq_shell::commands::error::ConfigCancelled> : variant_defaults {
    static constexpr std::string_view name = "Cancelled";
};
template <>
struct described_variant<zq_shell::commands::error::ConfigDaemon> : variant_defaults {
    static constexpr std::string_view name = "Daemon";
};
template <>
struct described_variant<zq_shell::commands::error::ConfigInternal> : variant_defaults {
    static constexpr std::string_view name = "Internal";
};
template <>
struct described<zq_shell::commands::error::ConfigCommandError> : type_defaults {
    static constexpr std::string_view name = "ConfigCommandError";
    static constexpr std::string_view module = "zq_shell::commands::config";
    static constexpr Rename rename = Rename::CamelCase;
    static constexpr Rename rename_variant_fields = Rename::CamelCase;
    static constexpr std::string_view tag = "kind";
};

template <>
struct described<zq_shell::commands::error::ContentUnlockError> : type_defaults {
    static constexpr std::string_view name = "ContentUnlockError";
    static constexpr std::string_view module = "zq_shell::commands::content_lock";
    static constexpr Rename rename = Rename::ScreamingSnakeCase;
    static constexpr std::string_view tag = "code";
};

}  // namespace zq_json
