#include "zq_desktop/daemon_recovery/requests.hpp"

#include "daemon_probe/connected_daemon.hpp"

namespace {

using namespace lifecycle_test;
namespace recovery = zq_desktop::daemon_recovery;
using zq_daemon_client::DaemonQueryClient;

class RecoveryRequests : public ConnectedDaemonTest {
  protected:
    void SetUp() override {
        start();
        connect();
        auto client = DaemonQueryClient::create(connection_);
        ASSERT_TRUE(client.has_value());
        client_ = std::make_unique<DaemonQueryClient>(*client);
    }
    void script(const std::string& path, unsigned status, std::string body) {
        ASSERT_TRUE(
            daemon_->script({{"path", path}, {"status", status}, {"body", body}, {"times", 1}})
                .has_value());
    }
    std::unique_ptr<DaemonQueryClient> client_;
};

TEST_F(RecoveryRequests, UnlockVerdicts) {
    struct Case {
        const char* data;
        bool expected;
    };
    const Case cases[] = {
        {R"({"success":false})", false},
        {R"({"success":true})", true},
        {"{}", true},
        {"null", true},
        {R"({"success":"no"})", true},
        {"[false]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        script("/encryption/unlock", 200, std::string(R"({"data":)") + c.data + R"(,"ts":1})");
        auto r = run(recovery::unlock_encryption_via_daemon(*client_));
        ASSERT_TRUE(r.has_value()) << r.error().display();
        EXPECT_EQ(*r, c.expected);
    }
    script("/encryption/unlock", 200, "not json");
    auto r = run(recovery::unlock_encryption_via_daemon(*client_));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, zq_daemon_client::DaemonClientError::Kind::Decode);
}

TEST_F(RecoveryRequests, LifecycleRetryIgnoresTheBodyButNotTheStatus) {
    script("/lifecycle/retry", 204, "");
    EXPECT_TRUE(run(recovery::retry_daemon_lifecycle(*client_)).has_value());
    script("/lifecycle/retry", 200, "<html>not json</html>");
    EXPECT_TRUE(run(recovery::retry_daemon_lifecycle(*client_)).has_value());
    script("/lifecycle/retry", 409, R"({"code":"busy","message":"try later"})");
    auto r = run(recovery::retry_daemon_lifecycle(*client_));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().display(),
              "daemon request /lifecycle/retry failed with status 409 Conflict [busy]: try later");
}

TEST_F(RecoveryRequests, NothingIsSentWithoutAConnection) {
    auto empty = DaemonQueryClient::create(zq_daemon_client::DaemonConnectionState::create());
    ASSERT_TRUE(empty.has_value());
    ASSERT_TRUE(daemon_->clear_requests().has_value());
    auto unlock = run(recovery::unlock_encryption_via_daemon(*empty));
    ASSERT_FALSE(unlock.has_value());
    EXPECT_EQ(unlock.error().display(), "daemon connection info is not available");
    auto retry = run(recovery::retry_daemon_lifecycle(*empty));
    ASSERT_FALSE(retry.has_value());
    EXPECT_EQ(retry.error().display(), "daemon connection info is not available");
    EXPECT_TRUE(requests().empty());
}

TEST_F(RecoveryRequests, AfterARestartTheRetryFollowsWhateverTheUnlockGave) {
    script("/encryption/unlock", 500, R"({"code":"keyring","message":"locked"})");
    run(recovery::recover_after_daemon_restart(connection_));
    EXPECT_TRUE(logs_.has("post-restart keyring unlock failed"));
    EXPECT_TRUE(logs_.has("post-restart lifecycle boot completed"));
    EXPECT_EQ(requests(),
              (std::vector<std::string>{"POST /encryption/unlock", "POST /lifecycle/retry"}));

    // No key in the keyring: the unlock answers false, the retry is still sent.
    ASSERT_TRUE(daemon_->set_data("encryption.keyringAvailable", false).has_value());
    ASSERT_TRUE(daemon_->clear_requests().has_value());
    run(recovery::recover_after_daemon_restart(connection_));
    EXPECT_TRUE(logs_.has("encryption not initialized or keyring miss after restart"));
    EXPECT_EQ(requests(),
              (std::vector<std::string>{"POST /encryption/unlock", "POST /lifecycle/retry"}));
}

}  // namespace
