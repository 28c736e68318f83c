// The pages' prefers-color-scheme follows the desktop portal's color-scheme.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <cstdlib>
#include <fstream>

#include "session.hpp"
#include "webdriver.hpp"

using namespace zq_e2e;
namespace fs = std::filesystem;

namespace {

class ColorSchemeE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
        if (!fs::exists("/usr/bin/WebKitWebDriver"))
            GTEST_SKIP() << "WebKitWebDriver is not installed";
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus (run under dbus-run-session)";
        x = std::make_unique<Xvfb>();
        ASSERT_TRUE(x->ok());
        portal = std::make_unique<Process>(test_bin_dir() / "zq-fake-settings-portal",
                                           std::vector<std::string>{"0"}, home.env(x->display()),
                                           home.path() / "portal-output.txt");
        ASSERT_TRUE(eventually([&] {
            std::ifstream in(home.path() / "portal-output.txt");
            std::string s((std::istreambuf_iterator<char>(in)), {});
            return s.find("ready") != std::string::npos;
        }));
        auto env = home.env(x->display());
        env["ZQ_WEBVIEW_AUTOMATION"] = "1";
        driver = WebDriver::start(env, home.path() / "driver-output.txt");
        ASSERT_TRUE(driver);
        ASSERT_TRUE(driver->new_session(bin_dir() / "morvessa")) << driver->last_error();
    }
    std::optional<bool> page_prefers_dark() {
        auto dark =
            driver->execute("return window.matchMedia('(prefers-color-scheme: dark)').matches;");
        if (!dark || !dark->is_bool()) return std::nullopt;
        return dark->as_bool();
    }
    void set_scheme(int scheme) {
        const auto command =
            "gdbus call --session --dest org.freedesktop.portal.Desktop --object-path "
            "/org/freedesktop/portal/desktop --method org.zq.Test.SetColorScheme " +
            std::to_string(scheme) + " >/dev/null 2>&1";
        ASSERT_EQ(system(command.c_str()), 0);
    }
    Home home;
    std::unique_ptr<Xvfb> x;
    std::unique_ptr<Process> portal;
    std::unique_ptr<WebDriver> driver;
};

}  // namespace

TEST_F(ColorSchemeE2E, ThePortalsColorSchemeFlipsThePagesPreference) {
    ASSERT_TRUE(eventually([&] { return page_prefers_dark() == false; }, 30s));
    set_scheme(1);
    EXPECT_TRUE(eventually([&] { return page_prefers_dark() == true; }, 30s));
    set_scheme(2);  // prefer light
    EXPECT_TRUE(eventually([&] { return page_prefers_dark() == false; }, 30s));
}
