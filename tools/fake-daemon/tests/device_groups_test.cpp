#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fake_daemon/testing/fake_daemon_process.hpp>

namespace fake_daemon::testing {
namespace {

namespace json = boost::json;
using Headers = std::vector<std::pair<std::string, std::string>>;

class DeviceGroups : public ::testing::Test {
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

    json::value call(const std::string& method, const std::string& path,
                     const std::string& body = {}, unsigned expected = 200) {
        auto reply = daemon->request(method, path, body, auth);
        EXPECT_TRUE(reply);
        if (!reply) return nullptr;
        EXPECT_EQ(reply->status, expected) << reply->body;
        return json::parse(reply->body);
    }

    std::unique_ptr<FakeDaemonProcess> daemon;
    Headers auth;
};

json::value issue(const char* id) {
    return json::object{{"issueId", id},
                        {"choices", json::array{json::object{{"choiceId", "stay"}}}}};
}

TEST_F(DeviceGroups, ChoicesCloseIssuesUnlessTheOutcomeKeepsThem) {
    ASSERT_TRUE(daemon->set_data("deviceGroups.issues", json::array{issue("one"), issue("two")}));
    ASSERT_TRUE(daemon->set_data("deviceGroups.outcomes", json::array{"pending"}));

    auto listed = call("GET", "/member/device-group-choices").at("data");
    EXPECT_EQ(listed.at("revision").as_int64(), 1);
    EXPECT_EQ(listed.at("issues").as_array().size(), 2u);
    EXPECT_TRUE(listed.at("deviceTrust").is_object());

    const std::string choice =
        R"({"issueId":"one","choiceId":"stay","expectedRevision":1,"confirmLocalRemoval":false})";
    EXPECT_EQ(call("POST", "/member/device-group-choices", choice).at("data").at("outcome"),
              "pending");
    EXPECT_EQ(call("POST", "/member/device-group-choices", choice).at("data").at("outcome"),
              "applied");

    listed = call("GET", "/member/device-group-choices").at("data");
    EXPECT_EQ(listed.at("revision").as_int64(), 3);
    ASSERT_EQ(listed.at("issues").as_array().size(), 1u);
    EXPECT_EQ(listed.at("issues").as_array()[0].at("issueId"), "two");
    EXPECT_EQ(daemon->data("deviceGroups.choices")->as_array().size(), 2u);
    call("POST", "/member/device-group-choices", R"({"choiceId":"stay"})", 400);
}

TEST_F(DeviceGroups, ReceivesInFlightAreListed) {
    json::array receives{json::object{{"entryId", "e"},
                                      {"attemptId", "a"},
                                      {"state", "receiving"},
                                      {"totalBytes", 10},
                                      {"completedBytes", 4}}};
    EXPECT_EQ(call("GET", "/clipboard/receives").at("data"), json::array());
    ASSERT_TRUE(daemon->set_data("clipboard.receives", receives));
    EXPECT_EQ(call("GET", "/clipboard/receives").at("data"), receives);
}

}  // namespace
}  // namespace fake_daemon::testing
