#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fake_daemon/testing/fake_daemon_process.hpp>

namespace fake_daemon::testing {
namespace {

namespace json = boost::json;
using Headers = std::vector<std::pair<std::string, std::string>>;

class DevicesPageRoutes : public ::testing::Test {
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
        EXPECT_EQ(reply->status, expected) << method << " " << path << ": " << reply->body;
        return json::parse(reply->body);
    }

    void enable_service() {
        call("PATCH", "/mobile-sync/settings", R"({"enabled":true,"lanListenEnabled":true})");
    }

    std::unique_ptr<FakeDaemonProcess> daemon;
    Headers auth;
};

TEST_F(DevicesPageRoutes, APasswordIsReturnedOnceAndOnlyItsHashIsKept) {
    call("POST", "/mobile-sync/devices", R"({"label":"Phone"})", 409);
    enable_service();
    auto created = call("POST", "/mobile-sync/devices", R"({"label":"  Phone  "})").at("data");
    const std::string password(created.at("password").as_string());
    const std::string id(created.at("deviceId").as_string());
    EXPECT_EQ(created.at("label"), "Phone");
    EXPECT_GE(password.size(), 8u);

    const auto listed = call("GET", "/mobile-sync/devices").at("data");
    EXPECT_EQ(json::serialize(listed).find(password), std::string::npos);
    auto hashes = daemon->data("mobileSync.passwordHashes");
    ASSERT_TRUE(hashes);
    EXPECT_EQ(json::serialize(*hashes).find(password), std::string::npos);
    EXPECT_TRUE(hashes->as_object().contains(id));

    // A rename returns a new password; a label change alone returns none; null generates one.
    auto renamed =
        call("PATCH", "/mobile-sync/devices/" + id, R"({"label":"Phone","username":"anna_phone"})")
            .at("data");
    EXPECT_TRUE(renamed.at("password").is_string());
    EXPECT_TRUE(call("PATCH", "/mobile-sync/devices/" + id,
                     R"({"label":"Phone 2","username":"anna_phone"})")
                    .at("data")
                    .at("password")
                    .is_null());
    EXPECT_TRUE(call("PATCH", "/mobile-sync/devices/" + id,
                     R"({"label":"Phone 2","username":"anna_phone","password":null})")
                    .at("data")
                    .at("password")
                    .is_string());

    call("DELETE", "/mobile-sync/devices/" + id);
    EXPECT_EQ(call("DELETE", "/mobile-sync/devices/" + id, {}, 404).at("code"), "DEVICE_NOT_FOUND");
}

TEST_F(DevicesPageRoutes, ValidationAnswersTheDaemonsCodesWithTheirDetails) {
    enable_service();
    call("POST", "/mobile-sync/devices", R"({"label":"A","username":"anna_phone"})");
    struct Case {
        const char* body;
        const char* code;
        const char* detail;
    };
    for (const auto& c : {
             Case{R"({"label":"   "})", "LABEL_EMPTY", nullptr},
             Case{R"({"label":"B","username":"anna_phone"})", "USERNAME_TAKEN", "username"},
             Case{R"({"label":"B","username":"ab"})", "USERNAME_TOO_SHORT", "got"},
             Case{R"({"label":"B","username":"1abcdef"})", "USERNAME_MUST_START_WITH_LETTER",
                  nullptr},
             Case{R"({"label":"B","username":"abc-def"})", "USERNAME_CONTAINS_FORBIDDEN_CHARS",
                  nullptr},
             Case{R"({"label":"B","password":"short"})", "PASSWORD_TOO_SHORT", "min"},
         }) {
        auto reply = daemon->request("POST", "/mobile-sync/devices", c.body, auth);
        ASSERT_TRUE(reply);
        EXPECT_GE(reply->status, 400u) << c.body;
        auto body = json::parse(reply->body);
        EXPECT_EQ(body.at("code"), c.code) << c.body;
        if (c.detail) {
            EXPECT_TRUE(body.at("details").as_object().contains(c.detail)) << c.body;
        }
    }
    EXPECT_EQ(call("PATCH", "/mobile-sync/settings", R"({"lanPort":0})", 400).at("code"),
              "INVALID_LAN_PARAMETER");
}

TEST_F(DevicesPageRoutes, AScriptedBindFailureIsReportedAndKeptAsTheListenerError) {
    ASSERT_TRUE(daemon->set_data("mobileSync.bindError", "address in use"));
    auto result =
        call("PATCH", "/mobile-sync/settings", R"({"enabled":true,"lanListenEnabled":true})")
            .at("data");
    EXPECT_EQ(result.at("lanListenerBindError"), "address in use");
    EXPECT_EQ(call("GET", "/mobile-sync/settings").at("data").at("lanListenerError"),
              "address in use");
    ASSERT_TRUE(daemon->set_data("mobileSync.available", false));
    EXPECT_EQ(call("GET", "/mobile-sync/settings", {}, 503).at("code"), "runtime_unavailable");
}

TEST_F(DevicesPageRoutes, UnpairLeavesTheDeviceAwaitingAcknowledgementInTheSnapshot) {
    ASSERT_TRUE(daemon->set_data(
        "pairedDevices",
        json::array{json::object{{"peerId", "laptop-1"}, {"deviceName", "Laptop"}}}));
    ASSERT_TRUE(daemon->set_data(
        "setup.trust",
        json::object{{"localDeviceId", "local-device-0001"},
                     {"devices", json::array{json::object{{"deviceId", "laptop-1"},
                                                          {"membership", "active"},
                                                          {"groupRelationship", "in_group"}}}}}));
    auto answer = call("POST", "/pairing/unpair", R"({"peerId":"laptop-1"})").at("data");
    EXPECT_EQ(answer.at("devices").at(0).at("groupRelationship"),
              "awaiting_removal_acknowledgement");
    EXPECT_TRUE(call("GET", "/paired-devices").at("data").as_array().empty());
    EXPECT_EQ(call("GET", "/member/device-group-choices")
                  .at("data")
                  .at("deviceTrust")
                  .at("devices")
                  .at(0)
                  .at("membership"),
              "removed");
    call("POST", "/pairing/unpair", R"({"peerId":"laptop-1"})", 200);
    call("POST", "/pairing/unpair", R"({"peerId":"nobody"})", 404);
    call("POST", "/pairing/unpair", R"({})", 400);
    EXPECT_EQ(call("GET", "/device/me").at("data").at("peerId"), "local-device-0001");
    EXPECT_EQ(call("POST", "/network/recovery").at("data").at("phase"), "recovering");
}

}  // namespace
}  // namespace fake_daemon::testing
