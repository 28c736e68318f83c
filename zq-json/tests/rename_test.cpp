#include <gtest/gtest.h>

#include <zq_json/rename.hpp>

using zq_json::Rename;

TEST(Rename, RulesOnVariantAndFieldNames) {
    struct Case {
        Rename rule;
        const char* in;
        bool variant;
        const char* out;
    };
    const Case cases[] = {
        {Rename::CamelCase, "unlock_required_after_apply", false, "unlockRequiredAfterApply"},
        {Rename::CamelCase, "passphrase", false, "passphrase"},
        {Rename::CamelCase, "VersionTooOld", true, "versionTooOld"},
        {Rename::CamelCase, "Cancelled", true, "cancelled"},
        {Rename::SnakeCase, "SessionOnly", true, "session_only"},
        {Rename::SnakeCase, "PlatformDefault", true, "platform_default"},
        {Rename::SnakeCase, "FollowCursor", true, "follow_cursor"},
        {Rename::SnakeCase, "elapsed_ms", false, "elapsed_ms"},
        {Rename::LowerCase, "WindowsPortable", true, "windowsportable"},
        {Rename::LowerCase, "AppImage", true, "appimage"},
        {Rename::ScreamingSnakeCase, "ProfileRecoveryPersistenceFailed", true,
         "PROFILE_RECOVERY_PERSISTENCE_FAILED"},
        {Rename::None, "NotFound", true, "NotFound"},
        {Rename::None, "trace_id", false, "trace_id"},
    };
    for (const auto& c : cases) {
        std::string got =
            c.variant ? zq_json::rename_variant(c.rule, c.in) : zq_json::rename_field(c.rule, c.in);
        EXPECT_EQ(got, c.out) << c.in;
    }
}

TEST(Rename, CommandAndArgumentNamesBecomeLowerCamel) {
    EXPECT_EQ(zq_json::lower_camel("get_content_unlocked"), "getContentUnlocked");
    EXPECT_EQ(zq_json::lower_camel("_trace"), "trace");
    EXPECT_EQ(zq_json::lower_camel("source_path"), "sourcePath");
    EXPECT_EQ(zq_json::lower_camel("on_event"), "onEvent");
    EXPECT_EQ(zq_json::lower_camel("get_shell_pid"), "getShellPid");
}
