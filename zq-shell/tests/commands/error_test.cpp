#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <stdexcept>
#include <zq_json/write.hpp>
#include <zq_shell/commands/error.hpp>

using namespace zq_shell::commands::error;
namespace json = boost::json;

TEST(CommandErrorRecord, JsonHasCodeThenMessageAndTextFormHasItsPrefix) {
    struct Case {
        CommandErrorCode code;
        const char* message;
        const char* json;
        const char* text;
    };
    const Case cases[] = {
        {CommandErrorCode::NotFound, "abc", R"({"code":"NotFound","message":"abc"})",
         "not found: abc"},
        {CommandErrorCode::InternalError, "", R"({"code":"InternalError","message":""})",
         "internal error: "},
        {CommandErrorCode::Timeout, "t", R"({"code":"Timeout","message":"t"})", "timeout: t"},
        {CommandErrorCode::Cancelled, "c", R"({"code":"Cancelled","message":"c"})", "cancelled: c"},
        {CommandErrorCode::ValidationError, "v", R"({"code":"ValidationError","message":"v"})",
         "validation error: v"},
        {CommandErrorCode::Conflict, "x", R"({"code":"Conflict","message":"x"})", "conflict: x"},
        {CommandErrorCode::AccessibilityPermissionRequired, "a",
         R"({"code":"AccessibilityPermissionRequired","message":"a"})",
         "accessibility permission required: a"},
    };
    for (const auto& c : cases) {
        auto e = CommandError::make(c.code, c.message);
        EXPECT_EQ(e.code(), c.code);
        EXPECT_EQ(json::serialize(command_error_to_json(e)), c.json);
        // The generic writer of the described type gives the same form.
        EXPECT_EQ(json::serialize(zq_json::to_json(e)), c.json);
        EXPECT_EQ(format_command_error(e), c.text);
    }
}

TEST(CommandErrorRecord, FromErrorKeepsOnlyTheOuterMessage) {
    struct Chained {
        std::string message = "failed to reach the daemon";
        std::string cause = "connection refused";
    };
    auto e = command_error_from_error(Chained{});
    EXPECT_EQ(json::serialize(command_error_to_json(e)),
              R"({"code":"InternalError","message":"failed to reach the daemon"})");
    EXPECT_EQ(command_error_from_error(std::runtime_error("boom")).message(), "boom");
    EXPECT_EQ(internal_command_error("m").code(), CommandErrorCode::InternalError);
}

TEST(CommandErrorRecord, ReplyConversions) {
    auto ok = unit_command_reply(zq::ok());
    EXPECT_TRUE(ok.ok);
    EXPECT_TRUE(ok.value.is_null());
    auto failed =
        unit_command_reply(zq::fail(CommandError::make(CommandErrorCode::Conflict, "busy")));
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(json::serialize(failed.value), R"({"code":"Conflict","message":"busy"})");
    EXPECT_EQ(json::serialize(optional_text_command_reply(std::optional<std::string>("p")).value),
              R"("p")");
    EXPECT_TRUE(optional_text_command_reply(std::optional<std::string>()).value.is_null());
}

TEST(OtherErrorShapes, JsonForms) {
    EXPECT_EQ(json::serialize(zq_json::to_json(ConfigCommandError{ConfigCancelled{}})),
              R"({"kind":"cancelled"})");
    EXPECT_EQ(json::serialize(zq_json::to_json(
                  ConfigCommandError{ConfigDaemon{409, "INCOMPATIBLE_BUNDLE", "no"}})),
              R"({"kind":"daemon","status":409,"code":"INCOMPATIBLE_BUNDLE","message":"no"})");
    EXPECT_EQ(
        json::serialize(zq_json::to_json(ConfigCommandError{ConfigDaemon{500, std::nullopt, "x"}})),
        R"({"kind":"daemon","status":500,"code":null,"message":"x"})");
    EXPECT_EQ(json::serialize(zq_json::to_json(ContentUnlockError::WrongPassphrase)),
              R"({"code":"WRONG_PASSPHRASE"})");
    EXPECT_EQ(
        json::serialize(zq_json::to_json(ContentUnlockError::ProfileRecoveryPersistenceFailed)),
        R"({"code":"PROFILE_RECOVERY_PERSISTENCE_FAILED"})");
}

TEST(OtherErrorShapes, InternalFailuresAnswerInTheDeclaredShape) {
    struct Case {
        ErrorShape shape;
        bool ok;
        const char* json;
    };
    const Case cases[] = {
        {ErrorShape::CommandError, false,
         R"({"code":"InternalError","message":"command x failed"})"},
        {ErrorShape::ConfigCommandError, false,
         R"({"kind":"internal","message":"command x failed"})"},
        {ErrorShape::ContentUnlockError, false, R"({"code":"INTERNAL"})"},
        {ErrorShape::Text, false, R"("command x failed")"},
        {ErrorShape::None, false, R"("command x failed")"},
    };
    for (const auto& c : cases) {
        auto r = failure_reply(c.shape, "command x failed");
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(json::serialize(r.value), c.json);
    }
}

TEST(OtherErrorShapes, UserFacingCodes) {
    EXPECT_EQ(
        user_facing_error_codes(),
        (std::vector<std::string>{"AccessibilityPermissionRequired", "Cancelled", "Conflict",
                                  "NotFound", "PROFILE_RECOVERY_REQUIRED", "SETUP_NOT_COMPLETED",
                                  "SPACE_NOT_INITIALIZED", "ValidationError", "WRONG_PASSPHRASE"}));
}
