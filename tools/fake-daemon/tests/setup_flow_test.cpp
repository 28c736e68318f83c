#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fake_daemon/testing/fake_daemon_process.hpp>

namespace fake_daemon::testing {
namespace {

namespace json = boost::json;
using Headers = std::vector<std::pair<std::string, std::string>>;

class SetupFlow : public ::testing::Test {
  protected:
    void SetUp() override {
        auto started = FakeDaemonProcess::start();
        ASSERT_TRUE(started) << started.error();
        daemon = std::move(*started);
        auto reply = daemon->request("POST", "/auth/connect", R"({"clientType":"gui","pid":1})",
                                     {{"Authorization", "Bearer " + daemon->token()}});
        ASSERT_TRUE(reply);
        auth = {
            {"Authorization",
             "Session " +
                 std::string(json::parse(reply->body).at("data").at("sessionToken").as_string())}};
    }

    ControlReply post(const std::string& path, const std::string& body = {}) {
        auto reply = daemon->request("POST", path, body, auth);
        EXPECT_TRUE(reply);
        return reply ? *reply : ControlReply{};
    }

    json::value data_of(const ControlReply& reply) { return json::parse(reply.body).at("data"); }

    std::unique_ptr<FakeDaemonProcess> daemon;
    Headers auth;
};

TEST_F(SetupFlow, InitializeChecksItsFormThenCompletesSetup) {
    ASSERT_TRUE(daemon->set_data("setup.state", json::object{{"hasCompleted", false},
                                                             {"currentInvitation", nullptr},
                                                             {"deviceName", nullptr},
                                                             {"rePairingRequired", false}}));
    struct Case {
        const char* body;
        unsigned status;
    };
    for (const auto& [body, status] : {
             Case{R"({"passphrase":"a","passphraseConfirm":"b","deviceName":"Desk"})", 400},
             Case{R"({"passphrase":"","passphraseConfirm":"","deviceName":"Desk"})", 400},
             Case{R"({"passphrase":"a","passphraseConfirm":"a","deviceName":""})", 400},
             Case{R"({"passphrase":"a","passphraseConfirm":"a","deviceName":"Desk"})", 200},
             Case{R"({"passphrase":"a","passphraseConfirm":"a","deviceName":"Desk"})", 409},
         }) {
        EXPECT_EQ(post("/v2/setup/initialize", body).status, status) << body;
    }
    auto state = daemon->data("setup.state");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->at("hasCompleted").as_bool(), true);
    EXPECT_EQ(state->at("deviceName").as_string(), "Desk");
    EXPECT_EQ(daemon->data("encryption.state")->at("sessionReady").as_bool(), true);
}

TEST_F(SetupFlow, AnIssuedInvitationIsStoredUntilCancelledOnce) {
    auto issued = post("/v2/setup/issue-invitation");
    ASSERT_EQ(issued.status, 200u) << issued.body;
    auto invitation = data_of(issued);
    const auto code = std::string(invitation.at("code").as_string());
    EXPECT_EQ(code.size(), 6u);
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(daemon->data("setup.state")->at("currentInvitation"), invitation);

    EXPECT_EQ(post("/v2/setup/cancel").status, 200u);
    EXPECT_EQ(post("/v2/setup/cancel").status, 409u) << "nothing left to cancel";
    EXPECT_TRUE(daemon->data("setup.state")->at("currentInvitation").is_null());
}

TEST_F(SetupFlow, APendingJoinIsVisibleInTheTrustSnapshotAndCanBeCancelled) {
    ASSERT_TRUE(daemon->set_data(
        "setup.redeemResult",
        json::object{{"status", "pending"}, {"joinId", "j1"}, {"cancelRequested", false}}));
    EXPECT_EQ(post("/v2/setup/redeem", R"({"code":"123-456"})").status, 400u);
    auto redeemed = post("/v2/setup/redeem", R"({"code":"123-456","passphrase":"pw"})");
    ASSERT_EQ(redeemed.status, 200u);
    EXPECT_EQ(data_of(redeemed).at("status").as_string(), "pending");

    auto choices = daemon->request("GET", "/member/device-group-choices", {}, auth);
    ASSERT_TRUE(choices);
    EXPECT_EQ(data_of(*choices).at("deviceTrust").at("currentJoin").at("joinId").as_string(), "j1");

    EXPECT_EQ(post("/v2/setup/cancel-join", R"({"joinId":"other"})").status, 409u);
    auto cancelled = post("/v2/setup/cancel-join", R"({"joinId":"j1"})");
    ASSERT_EQ(cancelled.status, 200u);
    EXPECT_EQ(data_of(cancelled).at("status").as_string(), "terminated");
    EXPECT_EQ(data_of(cancelled).at("reason").as_string(), "cancelled");
}

TEST_F(SetupFlow, ResetsAreCounted) {
    EXPECT_EQ(post("/v2/setup/reset").status, 200u);
    EXPECT_EQ(post("/v2/setup/reset").status, 200u);
    EXPECT_EQ(daemon->data("setup.resets")->as_int64(), 2);
}

}  // namespace
}  // namespace fake_daemon::testing
