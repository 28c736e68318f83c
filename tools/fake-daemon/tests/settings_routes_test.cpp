#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fake_daemon/testing/fake_daemon_process.hpp>

namespace fake_daemon::testing {
namespace {

namespace json = boost::json;

class SettingsRoutes : public ::testing::Test {
  protected:
    void SetUp() override {
        auto started = FakeDaemonProcess::start({});
        ASSERT_TRUE(started) << (started ? "" : started.error());
        daemon = std::move(*started);
        auto reply = daemon->request("POST", "/auth/connect", R"({"clientType":"gui","pid":1})",
                                     {{"Authorization", "Bearer " + daemon->token()}});
        ASSERT_TRUE(reply);
        auth = {
            {"Authorization",
             "Session " +
                 std::string(json::parse(reply->body).at("data").at("sessionToken").as_string())}};
    }

    // Status and parsed body of one call.
    std::pair<unsigned, json::value> call(const std::string& method, const std::string& path,
                                          const std::string& body = "") {
        auto reply = daemon->request(method, path, body, auth);
        EXPECT_TRUE(reply);
        if (!reply) return {0, nullptr};
        return {reply->status, reply->body.empty() ? json::value() : json::parse(reply->body)};
    }

    std::unique_ptr<FakeDaemonProcess> daemon;
    std::vector<std::pair<std::string, std::string>> auth;
};

TEST_F(SettingsRoutes, ANetworkChangeAsksForARestartAndOthersDoNot) {
    auto [status, body] = call("PUT", "/settings", R"({"sync":{"syncEnabled":false}})");
    EXPECT_EQ(status, 200u);
    EXPECT_EQ(body.at("data").at("restartRequired"), false);
    std::tie(status, body) = call("PUT", "/settings", R"({"network":{"allowRelayFallback":true}})");
    EXPECT_EQ(body.at("data").at("restartRequired"), false) << "the same value changes nothing";
    std::tie(status, body) =
        call("PUT", "/settings", R"({"network":{"allowRelayFallback":false}})");
    EXPECT_EQ(body.at("data").at("restartRequired"), true);
}

TEST_F(SettingsRoutes, AShortcutPatchSetsValuesAndANullRemovesTheId) {
    auto [status, body] = call(
        "PUT", "/settings",
        R"({"keyboardShortcuts":{"shortcuts":{"clipboard.search":["ctrl+e","ctrl+r"],"nav.settings":"alt+s"}}})");
    ASSERT_EQ(status, 200u);
    std::tie(status, body) = call(
        "PUT", "/settings",
        R"({"keyboardShortcuts":{"shortcuts":{"global.toggleQuickPanel":null,"nav.settings":null}}})");
    ASSERT_EQ(status, 200u);
    std::tie(status, body) = call("GET", "/settings");
    EXPECT_EQ(body.at("data").at("keyboardShortcuts"),
              json::parse(R"({"clipboard.search":["ctrl+e","ctrl+r"]})"));
}

TEST_F(SettingsRoutes, RelaysAreAddedEditedAndDeletedWithTheirRejections) {
    auto [status, body] = call(
        "POST", "/settings/custom-relays",
        R"({"action":"add","url":"https://one.test/","credential":{"action":"set","accessToken":"t0ken"}})");
    ASSERT_EQ(status, 200u) << json::serialize(body);
    EXPECT_EQ(body.at("data").at("restartRequired"), true);
    EXPECT_EQ(json::serialize(body.at("data").at("relays")),
              R"([{"url":"https://one.test/","credentialConfigured":true}])");
    EXPECT_EQ(json::serialize(call("GET", "/settings/custom-relays").second).find("t0ken"),
              std::string::npos)
        << "a stored token is never answered";

    struct Rejection {
        const char* body;
        unsigned status;
        const char* code;
    };
    for (const auto& rejection : {
             Rejection{R"({"action":"add","url":"not a url","credential":{"action":"keep"}})", 400,
                       "custom_relay_invalid_url"},
             Rejection{
                 R"({"action":"add","url":"https://one.test/","credential":{"action":"keep"}})",
                 409, "custom_relay_duplicate"},
             Rejection{R"({"action":"delete","url":"https://none.test/"})", 404,
                       "custom_relay_not_found"},
             Rejection{
                 R"({"action":"edit","previousUrl":"https://one.test/","url":"https://two.test/",)"
                 R"("credential":{"action":"delete"}})",
                 400, "custom_relay_credential_delete_requires_separate_step"},
         }) {
        auto [code, reply] = call("POST", "/settings/custom-relays", rejection.body);
        EXPECT_EQ(code, rejection.status) << rejection.body;
        EXPECT_EQ(reply.at("code").as_string(), rejection.code);
    }

    std::tie(status, body) = call(
        "POST", "/settings/custom-relays",
        R"({"action":"edit","previousUrl":"https://one.test/","url":"https://two.test/","credential":{"action":"keep"}})");
    EXPECT_EQ(json::serialize(body.at("data").at("relays")),
              R"([{"url":"https://two.test/","credentialConfigured":true}])")
        << "a kept token moves with the address";
    auto settings = daemon->data("settings");
    ASSERT_TRUE(settings);
    EXPECT_EQ(json::serialize(settings->at("network").at("customRelayUrls")),
              R"(["https://two.test/"])");

    std::tie(status, body) =
        call("POST", "/settings/custom-relays", R"({"action":"delete","url":"https://two.test/"})");
    EXPECT_EQ(json::serialize(body.at("data").at("relays")), "[]");
}

TEST_F(SettingsRoutes, ProbesAnswerTheScriptedOutcomeAndRecordTheCredentialMode) {
    ASSERT_TRUE(daemon->set_data("settings.relayProbe",
                                 json::parse(R"({"https://slow.test/":{"tag":"timeout"}})")));
    auto [status, body] = call("POST", "/settings/relay-probe",
                               R"({"url":"https://slow.test/","credential":{"mode":"stored"}})");
    EXPECT_EQ(status, 200u);
    EXPECT_EQ(body.at("data").at("tag"), "timeout");
    std::tie(status, body) = call("POST", "/settings/relay-probe",
                                  R"({"url":"https://fine.test/","credential":{"mode":"none"}})");
    EXPECT_EQ(body.at("data").at("tag"), "success");
    EXPECT_TRUE(body.at("data").at("latencyMs").is_number());
    std::tie(status, body) =
        call("POST", "/settings/relay-probe", R"({"url":"nope","credential":{"mode":"none"}})");
    EXPECT_EQ(body.at("data").at("tag"), "invalidUrl");
    auto probes = daemon->data("settings.relayProbes");
    ASSERT_TRUE(probes);
    EXPECT_EQ(probes->as_array().at(0).at("mode"), "stored");
}

}  // namespace
}  // namespace fake_daemon::testing
