// The devices page in the real shell: the re-pairing notice leads to it, and this device's profile
// shows what the shell itself reports.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "session.hpp"
#include "shell_fixtures.hpp"
#include "shell_page.hpp"
#include "stand_in.hpp"

using namespace zq_e2e;
namespace json = boost::json;

namespace {

class DevicesE2E : public ShellPageTest {
  protected:
    void SetUp() override {
        ShellPageTest::SetUp();
        if (!set_up_done()) return;
        // The daemon runs first, seeded; the shell finds it through its connection record.
        ASSERT_TRUE(daemon->seed_ready());
        ASSERT_TRUE(daemon->seed(
            "setup.state",
            R"({"hasCompleted":true,"currentInvitation":null,"deviceName":"Desk","rePairingRequired":true})"));
        ASSERT_TRUE(
            daemon->seed("device.me", R"({"peerId":"local-device-0001","deviceName":"Desk"})"));
        ASSERT_TRUE(daemon->allow_automatic_unlock());

        std::string error;
        shell = ShellPage::launch(home, x->display(), error);
        ASSERT_TRUE(shell) << error;
        ASSERT_TRUE(shell->reload("localStorage.setItem('morvessa.language', 'en-US');"));
    }

    bool truthy(const std::string& script) { return shell->truthy(script); }
    bool click(const std::string& name) { return shell->click(name, 20s); }

    std::string text_of(const std::string& test_id) {
        auto value = shell->driver().execute("const e = document.querySelector('[data-testid=\"" +
                                             test_id + "\"]'); return e ? e.textContent : null;");
        return value && value->is_string() ? std::string(value->as_string()) : std::string();
    }
};

}  // namespace

TEST_F(DevicesE2E, TheRePairingNoticeOpensTheDevicesPageWhoseProfileShowsTheShell) {
    ASSERT_TRUE(eventually(
        [&] { return truthy("return document.body.innerText.includes('Re-pair your devices');"); },
        30s))
        << "the re-pairing notice shows";
    shell->driver().screenshot(artifacts_dir() / "shell-re-pairing-notice.png");
    ASSERT_TRUE(click("Open device management"));
    ASSERT_TRUE(eventually(
        [&] {
            return truthy(
                "return location.pathname === '/devices' && "
                "!!document.querySelector('[data-testid=\"local-panel\"]');");
        },
        20s))
        << "the notice lands on the devices page";

    ASSERT_TRUE(click("Profile"));
    ASSERT_TRUE(eventually([&] { return !text_of("profile-version").empty(); }, 10s));
    EXPECT_EQ(text_of("profile-version"), std::string("v") + ZQ_SHELL_VERSION);
    EXPECT_EQ(text_of("profile-platform"), "Linux");
    shell->driver().screenshot(artifacts_dir() / "shell-devices-profile.png");
}
