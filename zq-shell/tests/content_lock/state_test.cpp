// The grant's revision rule and the unlock error codes, without a daemon.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <zq_json/write.hpp>

#include "commands/content_lock.hpp"

namespace zq_shell::commands::content_lock {
namespace {

using S = ContentLockStatus;

TEST(ContentLockState, StartsUnknownAtRevisionZero) {
    ContentLockState lock;
    EXPECT_EQ(lock.snapshot(), (ContentLockSnapshot{0, S::Unknown}));
    EXPECT_EQ(static_cast<int>(S::Locked), 0);
    EXPECT_EQ(static_cast<int>(S::Unlocked), 1);
    EXPECT_EQ(static_cast<int>(S::Unknown), 2);
}

TEST(ContentLockState, ARevisionCheckedWriteLosesAgainstAnyWriteInBetween) {
    ContentLockState lock;
    const auto seen = lock.snapshot();
    EXPECT_EQ(lock.write(S::Unlocked), 1u);
    EXPECT_EQ(lock.write_if_unchanged(seen.revision, S::Locked), S::Unlocked);
    EXPECT_EQ(lock.snapshot(), (ContentLockSnapshot{1, S::Unlocked}));

    EXPECT_EQ(lock.write_if_unchanged(1, S::Unlocked), S::Unlocked);
    EXPECT_EQ(lock.snapshot(), (ContentLockSnapshot{2, S::Unlocked}))
        << "rewriting the same status still raises the revision";
}

DaemonClientError status_failure(std::optional<std::string> code) {
    return DaemonClientError::status_error("/encryption/unlock-with-passphrase", 401,
                                           std::move(code), "m");
}

TEST(ContentUnlockErrors, ClassifyOnlyExactDaemonCodes) {
    using E = ContentUnlockError;
    struct Case {
        DaemonClientError failure;
        E expected;
    };
    const Case cases[] = {
        {status_failure("WRONG_PASSPHRASE"), E::WrongPassphrase},
        {status_failure("PROFILE_RECOVERY_PERSISTENCE_FAILED"),
         E::ProfileRecoveryPersistenceFailed},
        {status_failure("INTERNAL"), E::Internal},
        {status_failure("Wrong_Passphrase"), E::Internal},
        {status_failure(" WRONG_PASSPHRASE"), E::Internal},
        {status_failure(""), E::Internal},
        {status_failure(std::nullopt), E::Internal},
        {DaemonClientError::not_connected(), E::Internal},
        {DaemonClientError::auth("/x", "session refused"), E::Internal},
        {DaemonClientError::decode("/x", {}), E::Internal},
        {DaemonClientError::transport("/x", {}), E::Internal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure.debug());
        EXPECT_EQ(classify_unlock_failure(c.failure), c.expected);
    }
}

// The page reads the same object whichever writer produced it.
TEST(ContentUnlockErrors, WireFormMatchesTheDescribedType) {
    for (int i = 0; i <= static_cast<int>(ContentUnlockError::Internal); ++i) {
        auto e = static_cast<ContentUnlockError>(i);
        SCOPED_TRACE(variant_name(e));
        auto ours = content_unlock_error_to_json(e);
        ASSERT_EQ(ours.as_object().size(), 1u);
        EXPECT_EQ(ours, zq_json::to_json(e));
        // A daemon answering exactly this code gets it back.
        if (e != ContentUnlockError::Internal) {
            EXPECT_EQ(classify_unlock_failure(status_failure(std::string(wire_code(e)))), e);
        }
    }
}

}  // namespace
}  // namespace zq_shell::commands::content_lock
