#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <zq_daemon_client/connection.hpp>
#include <zq_platform/autostart.hpp>

#include "adapters/autostart.hpp"
#include "commands/harness.hpp"
#include "content_lock/fixture.hpp"

namespace zq_shell {
namespace {

namespace json = boost::json;
using adapters::autostart::AutostartFacility;
using commands::content_lock::testing::LogCapture;

class UpdateAutostart : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(logs_.installed());
        auto started = fake_daemon::testing::FakeDaemonProcess::start();
        ASSERT_TRUE(started) << started.error();
        daemon_ = std::move(*started);
        connection_ = zq_daemon_client::DaemonConnectionState::create();
        connection_->set({daemon_->base_url(), daemon_->ws_url(), daemon_->token(),
                          static_cast<std::uint32_t>(::getpid())});
        harness_.app().manage(connection_);
        harness_.app().manage(std::make_shared<AutostartFacility>(AutostartFacility{port_}));
    }

    bool stored_auto_start() {
        auto settings = daemon_->data("settings");
        EXPECT_TRUE(settings) << settings.error();
        return settings->at("general").at("autoStart").as_bool();
    }
    void store_auto_start(bool value) {
        auto settings = daemon_->data("settings");
        ASSERT_TRUE(settings);
        settings->as_object()["general"].as_object()["autoStart"] = value;
        ASSERT_TRUE(daemon_->set_data("settings", *settings));
    }
    std::size_t settings_puts() {
        auto requests = daemon_->requests();
        std::size_t n = 0;
        for (const auto& r : requests ? *requests : json::array())
            if (r.at("method").as_string() == "PUT" && r.at("path").as_string() == "/settings") ++n;
        return n;
    }

    LogCapture logs_;
    testing::CommandHarness harness_;
    std::unique_ptr<fake_daemon::testing::FakeDaemonProcess> daemon_;
    std::shared_ptr<zq_daemon_client::DaemonConnectionState> connection_;
    std::shared_ptr<zq_platform::FakeAutostart> port_ =
        std::make_shared<zq_platform::FakeAutostart>();
};

TEST_F(UpdateAutostart, EnablingStoresThePreferenceAndRewritesAnExistingRegistration) {
    port_->set_registered(true);
    auto reply = harness_.call("update_autostart", testing::args(R"({"enabled":true})"));
    ASSERT_TRUE(reply.ok) << json::serialize(reply.value);
    EXPECT_TRUE(reply.value.is_null());
    EXPECT_TRUE(stored_auto_start());
    EXPECT_EQ(port_->writes(), 1);
    EXPECT_EQ(
        logs_.matching({"OS autostart registration (re)written for current executable"}).size(),
        1u);
}

TEST_F(UpdateAutostart, DisablingWithoutARegistrationChangesAndLogsNothing) {
    store_auto_start(true);
    auto reply = harness_.call("update_autostart", testing::args(R"({"enabled":false})"));
    ASSERT_TRUE(reply.ok) << json::serialize(reply.value);
    EXPECT_FALSE(stored_auto_start());
    EXPECT_EQ(port_->removals(), 0);
    EXPECT_TRUE(logs_.matching({"OS autostart registration"}).empty());
}

TEST_F(UpdateAutostart, ASystemRefusalRestoresThePreviousPreference) {
    port_->fail_with("/home/u/.config/autostart: Not a directory");
    auto reply = harness_.call("update_autostart", testing::args(R"({"enabled":true})"));
    ASSERT_FALSE(reply.ok);
    EXPECT_EQ(reply.value.at("code").as_string(), "InternalError");
    EXPECT_EQ(reply.value.at("message").as_string(),
              "Failed to apply OS autostart: /home/u/.config/autostart: Not a directory");
    EXPECT_FALSE(stored_auto_start());
    EXPECT_EQ(settings_puts(), 2u);  // the change, then its rollback
}

TEST_F(UpdateAutostart, AFailedChangeNeverReachesTheRegistration) {
    ASSERT_TRUE(daemon_->script(
        {{"path", "/settings"}, {"method", "PUT"}, {"status", 500}, {"body", "disk full"}}));
    auto reply = harness_.call("update_autostart", testing::args(R"({"enabled":true})"));
    ASSERT_FALSE(reply.ok);
    EXPECT_EQ(reply.value.at("code").as_string(), "InternalError");
    EXPECT_EQ(reply.value.at("message").as_string().find("Failed to apply"), std::string::npos);
    EXPECT_EQ(port_->writes(), 0);
    EXPECT_EQ(settings_puts(), 1u);
}

// A registration that refuses and, as it does, makes the daemon refuse the rollback too.
class RefusingWithDaemonDown final : public zq_platform::Autostart {
  public:
    explicit RefusingWithDaemonDown(const fake_daemon::testing::FakeDaemonProcess& d) : daemon(d) {}
    zq::Result<bool, std::string> is_enabled() override { return false; }
    zq::Status<std::string> enable() override {
        EXPECT_TRUE(daemon.script(
            {{"path", "/settings"}, {"method", "PUT"}, {"status", 500}, {"body", "disk full"}}));
        return zq::fail(std::string("refused"));
    }
    zq::Status<std::string> disable() override { return zq::ok(); }
    const fake_daemon::testing::FakeDaemonProcess& daemon;
};

TEST_F(UpdateAutostart, AFailedRollbackIsLoggedAndLeavesTheNewPreference) {
    harness_.app().state<AutostartFacility>()->port =
        std::make_shared<RefusingWithDaemonDown>(*daemon_);
    auto reply = harness_.call("update_autostart", testing::args(R"({"enabled":true})"));
    ASSERT_FALSE(reply.ok);
    EXPECT_EQ(reply.value.at("message").as_string(), "Failed to apply OS autostart: refused");
    EXPECT_TRUE(stored_auto_start());
    EXPECT_EQ(logs_.matching({"Failed to roll back auto_start setting after OS autostart failure"})
                  .size(),
              1u);
}

TEST_F(UpdateAutostart, AnUnreachableDaemonTouchesNeitherSideNorRollsBack) {
    port_->set_registered(true);
    connection_->set({"http://127.0.0.1:9", "ws://127.0.0.1:9/ws", "token", 1});
    auto reply = harness_.call("update_autostart", testing::args(R"({"enabled":false})"));
    ASSERT_FALSE(reply.ok);
    EXPECT_EQ(reply.value.at("code").as_string(), "InternalError");
    EXPECT_TRUE(port_->registered());
    EXPECT_EQ(port_->removals(), 0);
    EXPECT_TRUE(logs_.matching({"roll back"}).empty());
}

TEST(AutostartReconcile, TheStoredPreferenceAddsOrRemovesTheRegistration) {
    zq_platform::FakeAutostart port;
    ASSERT_TRUE(adapters::autostart::apply_os_autostart(port, true));
    EXPECT_TRUE(port.registered());
    ASSERT_TRUE(adapters::autostart::apply_os_autostart(port, false));
    EXPECT_FALSE(port.registered());
    EXPECT_EQ(port.removals(), 1);
    port.fail_with("query failed");
    auto failed = adapters::autostart::apply_os_autostart(port, false);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "query failed");
}

}  // namespace
}  // namespace zq_shell
