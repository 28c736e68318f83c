#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <zq_daemon_contract/encryption.hpp>

using namespace zq_daemon_contract::api::dto::encryption;

namespace {

std::string reply(const std::string& extra) {
    return R"({"state":"recovered","canSubmitPassphrase":true,"restartRequired":false,"backgroundReady":true,"cleanupPending":false,"losses":[])" +
           extra + "}";
}

}  // namespace

TEST(ProfileRecovery, AdmissionAbsentOrNullIsNone) {
    for (const std::string& extra : {std::string(), std::string(R"(,"admission":null)"),
                                     std::string(R"(,"unknown":{"deep":[1]})")}) {
        auto r = read_profile_recovery_text(reply(extra));
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->state, ProfileRecoveryStateDto::Recovered);
        EXPECT_FALSE(r->admission);
    }
}

TEST(ProfileRecovery, WrittenInCamelCaseWithNulls) {
    auto r = read_profile_recovery_text(
        R"({"state":"admission_recovery_required","canSubmitPassphrase":false,"restartRequired":true,"backgroundReady":false,"cleanupPending":true,"losses":["device_identity","device_identity"],"admission":{"category":"generation_mismatch","stage":"repository_record","action":"choose_backup"}})");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->losses.size(), 2u);
    EXPECT_EQ(
        boost::json::serialize(write_profile_recovery(*r)),
        R"({"state":"admission_recovery_required","canSubmitPassphrase":false,"restartRequired":true,"backgroundReady":false,"cleanupPending":true,"losses":["device_identity","device_identity"],"admission":{"category":"generation_mismatch","stage":"repository_record","action":"choose_backup"}})");
    ProfileRecoveryResponse empty;
    EXPECT_EQ(
        boost::json::serialize(write_profile_recovery(empty)),
        R"({"state":"not_required","canSubmitPassphrase":false,"restartRequired":false,"backgroundReady":false,"cleanupPending":false,"losses":[],"admission":null})");
}

TEST(ProfileRecovery, Failures) {
    const std::string base_flags =
        R"("canSubmitPassphrase":true,"restartRequired":false,"backgroundReady":true)";
    struct Case {
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        {reply(R"(,"admission":{"category":"credential_missing","stage":"credential"})"),
         "missing field `action`"},
        {R"({"state":"recovered",)" + base_flags + R"(,"losses":[]})",
         "missing field `cleanupPending`"},
        {R"({"state":"recovered",)" + base_flags + R"(,"cleanupPending":false})",
         "missing field `losses`"},
        {"{" + base_flags + R"(,"cleanupPending":false})", "missing field `state`"},
        {R"({"state":"Recovered",)" + base_flags + R"(,"cleanupPending":false,"losses":[]})",
         "unknown variant, expected one of `not_required`, `awaiting_passphrase`, "
         "`recovering`, "
         "`recovered`, `partially_recoverable`, `failed`, `admission_recovery_required` at "
         "`state`"},
        {R"({"state":"recovered ",)" + base_flags + R"(,"cleanupPending":false,"losses":[]})",
         "unknown variant, expected one of `not_required`, `awaiting_passphrase`, "
         "`recovering`, "
         "`recovered`, `partially_recoverable`, `failed`, `admission_recovery_required` at "
         "`state`"},
        {R"({"state":"recovered","state":"failed",)" + base_flags +
             R"(,"cleanupPending":false,"losses":[]})",
         "duplicate field `state`"},
    };
    for (const auto& c : cases) {
        auto r = read_profile_recovery_text(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error(), c.reason);
    }
}

TEST(ProfileRecovery, StateFromName) {
    EXPECT_EQ(*profile_recovery_state_from_name("partially_recoverable"),
              ProfileRecoveryStateDto::PartiallyRecoverable);
    auto bad = profile_recovery_state_from_name("NotRequired");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().find("NotRequired"), std::string::npos) << "never the value read";
    EXPECT_NE(bad.error().find("`admission_recovery_required`"), std::string::npos);
    EXPECT_EQ(diagnostic_name(ProfileRecoveryStateDto::AwaitingPassphrase), "AwaitingPassphrase");
}

TEST(EncryptionState, BothMembersRequired) {
    auto ok = read_encryption_state_text(R"({"initialized":true,"sessionReady":false,"x":1})");
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->initialized);
    auto missing = read_encryption_state_text(R"({"initialized":true})");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "missing field `sessionReady`");
}

TEST(KeyringUnlock, SuccessRule) {
    struct Case {
        const char* data;
        bool success;
    };
    const Case cases[] = {
        {R"({"success":false})", false},
        {R"({"success":true})", true},
        {"{}", true},
        {R"({"success":"no"})", true},
        {R"({"success":null})", true},
        {"null", true},
        {"[]", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyring_unlock_succeeded(boost::json::parse(c.data)), c.success) << c.data;
}
