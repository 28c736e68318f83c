#include "zq_shell/commands/error.hpp"

#include <algorithm>
#include <array>
#include <zq_json/write.hpp>

namespace zq_shell::commands::error {
namespace {

constexpr std::array<std::string_view, 7> kTextPrefixes = {
    "not found: ",
    "internal error: ",
    "timeout: ",
    "cancelled: ",
    "validation error: ",
    "conflict: ",
    "accessibility permission required: ",
};

template <std::size_t I = 0>
CommandError make_at(std::size_t index, std::string message) {
    if constexpr (I < std::variant_size_v<CommandError::variant_type>) {
        if (index == I) {
            return CommandError{CommandError::variant_type(
                std::in_place_index<I>,
                std::variant_alternative_t<I, CommandError::variant_type>{std::move(message)})};
        }
        return make_at<I + 1>(index, std::move(message));
    } else {
        return CommandError{CommandError::variant_type(
            std::in_place_index<1>, Coded<CommandErrorCode::InternalError>{std::move(message)})};
    }
}

}  // namespace

CommandError CommandError::make(CommandErrorCode code, std::string message) {
    return make_at(static_cast<std::size_t>(code), std::move(message));
}

const std::string& CommandError::message() const {
    return std::visit([](const auto& v) -> const std::string& { return v.message; }, value);
}

void write_command_error_code(boost::json::object& out, CommandErrorCode code) {
    out["code"] = zq_json::enumerator_name(code);
}

boost::json::value command_error_to_json(const CommandError& error) {
    boost::json::object out;
    write_command_error_code(out, error.code());
    out["message"] = error.message();
    return out;
}

std::string format_command_error(const CommandError& error) {
    return std::string(kTextPrefixes[static_cast<std::size_t>(error.code())]) + error.message();
}

CommandError internal_command_error(std::string message) {
    return CommandError::make(CommandErrorCode::InternalError, std::move(message));
}

CommandOutcome unit_command_reply(const zq::Status<CommandError>& result) {
    if (result) return CommandOutcome::success(nullptr);
    return CommandOutcome::failure(command_error_to_json(result.error()));
}

CommandOutcome optional_text_command_reply(
    const zq::Result<std::optional<std::string>, CommandError>& result) {
    if (!result) return CommandOutcome::failure(command_error_to_json(result.error()));
    if (!*result) return CommandOutcome::success(nullptr);
    return CommandOutcome::success(boost::json::string(**result));
}

std::vector<std::string> user_facing_error_codes() {
    std::vector<std::string> codes;
    for (auto code : {CommandErrorCode::NotFound, CommandErrorCode::Cancelled,
                      CommandErrorCode::ValidationError, CommandErrorCode::Conflict,
                      CommandErrorCode::AccessibilityPermissionRequired}) {
        codes.emplace_back(zq_json::enumerator_name(code));
    }
    for (auto code :
         {ContentUnlockError::WrongPassphrase, ContentUnlockError::SetupNotCompleted,
          ContentUnlockError::SpaceNotInitialized, ContentUnlockError::ProfileRecoveryRequired}) {
        codes.push_back(zq_json::enum_to_string(code));
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

CommandOutcome failure_reply(ErrorShape shape, std::string message) {
    switch (shape) {
        case ErrorShape::CommandError:
            return CommandOutcome::failure(
                command_error_to_json(internal_command_error(std::move(message))));
        case ErrorShape::ConfigCommandError:
            return CommandOutcome::failure(
                zq_json::to_json(ConfigCommandError{ConfigInternal{std::move(message)}}));
        case ErrorShape::ContentUnlockError:
            // The shape carries no message: the generic internal code is all it can say.
            return CommandOutcome::failure(zq_json::to_json(ContentUnlockError::Internal));
        case ErrorShape::Text:
        case ErrorShape::None:
            break;
    }
    return CommandOutcome::failure(boost::json::string(message));
}

}  // namespace zq_shell::commands::error
