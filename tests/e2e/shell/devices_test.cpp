// The devices page in the real shell: the re-pairing notice leads to it, and this device's profile
// shows what the shell itself reports.
#include <gtest/gtest.h>
#include <signal.h>

#include <boost/json.hpp>
#include <fstream>

#include "session.hpp"
#include "webdriver.hpp"

using namespace zq_e2e;
namespace fs = std::filesystem;
namespace json = boost::json;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

constexpr const char* kClick = R"JS(
window.__zqClick = (name) => {
  const el = [...document.querySelectorAll('button, [role=switch], a')].find(
    (e) => e.getAttribute('aria-label') === name || e.textContent.trim() === name);
  if (!el) return false;
  el.click();
  return true;
};
)JS";

class DevicesE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
        if (!fs::exists("/usr/bin/WebKitWebDriver"))
            GTEST_SKIP() << "WebKitWebDriver is not installed";
        if (!fs::exists("/usr/bin/curl")) GTEST_SKIP() << "curl is needed";
        if (!fs::exists(bin_dir() / "dezuvov")) GTEST_SKIP() << "the stand-in daemon is not built";
        x = std::make_unique<Xvfb>();
        ASSERT_TRUE(x->ok());
        // The daemon runs first, seeded; the shell finds it through its connection record.
        daemon = std::make_unique<Process>(bin_dir() / "dezuvov", std::vector<std::string>{},
                                           home.env(x->display()), home.path() / "daemon.txt");
        ASSERT_TRUE(eventually([&] { return fs::exists(home.data_root() / "daemon.conn"); }));
        port = std::to_string(
            json::parse(read_file(home.data_root() / "daemon.conn")).at("port").to_number<int>());
        seed("encryption.state", R"({"initialized":true,"sessionReady":true})");
        seed("lifecycle", R"({"state":"Ready","pendingReason":null,"retries":0,"ready":false})");
        seed(
            "setup.state",
            R"({"hasCompleted":true,"currentInvitation":null,"deviceName":"Desk","rePairingRequired":true})");
        seed("device.me", R"({"peerId":"local-device-0001","deviceName":"Desk"})");
        allow_automatic_unlock();

        auto env = home.env(x->display());
        env["ZQ_WEBVIEW_AUTOMATION"] = "1";
        driver = WebDriver::start(env, home.path() / "driver-output.txt");
        ASSERT_TRUE(driver);
        ASSERT_TRUE(driver->new_session(bin_dir() / "morvessa")) << driver->last_error();
        ASSERT_TRUE(eventually(
            [&] { return truthy("return typeof window.__zqCommands === 'object';"); }, 30s));
        driver->execute("localStorage.setItem('morvessa.language', 'en-US'); location.reload();");
        ASSERT_TRUE(eventually(
            [&] { return truthy("return typeof window.__zqCommands === 'object';"); }, 30s));
        driver->execute(kClick);
    }

    void TearDown() override {
        if (driver) driver->quit_browser();
        if (daemon && daemon->running()) {
            daemon->signal(SIGTERM);
            daemon->wait(10s);
        }
    }

    // The shell shows content only once its lock is open: with automatic unlock on, its first
    // status query opens it.
    void allow_automatic_unlock() {
        const auto file = home.path() / "settings.json";
        const auto command =
            "curl -sf http://127.0.0.1:" + port + "/__control/data/settings > " + file.string();
        ASSERT_EQ(system(command.c_str()), 0);
        auto settings = json::parse(read_file(file));
        auto& record = settings.as_object().contains("value") ? settings.at("value") : settings;
        record.as_object()["security"].as_object()["autoUnlockEnabled"] = true;
        seed("settings", json::serialize(record));
    }

    void seed(const std::string& key, const std::string& value) {
        const auto file = home.path() / "control.json";
        std::ofstream(file) << R"({"key":")" + key + R"(","value":)" + value + "}";
        const auto command =
            "curl -sf -X POST -H 'Content-Type: application/json' --data-binary @" + file.string() +
            " http://127.0.0.1:" + port + "/__control/data >/dev/null";
        ASSERT_EQ(system(command.c_str()), 0) << key;
    }

    bool truthy(const std::string& script) {
        auto value = driver->execute(script);
        return value && value->is_bool() && value->as_bool();
    }

    bool click(const std::string& name) {
        return eventually(
            [&] {
                return truthy("return typeof window.__zqClick === 'function' && window.__zqClick(" +
                              json::serialize(json::value(name)) + ");");
            },
            20s);
    }

    std::string text_of(const std::string& test_id) {
        auto value = driver->execute("const e = document.querySelector('[data-testid=\"" + test_id +
                                     "\"]'); return e ? e.textContent : null;");
        return value && value->is_string() ? std::string(value->as_string()) : std::string();
    }

    Home home;
    std::unique_ptr<Xvfb> x;
    std::unique_ptr<Process> daemon;
    std::unique_ptr<WebDriver> driver;
    std::string port;
};

}  // namespace

TEST_F(DevicesE2E, TheRePairingNoticeOpensTheDevicesPageWhoseProfileShowsTheShell) {
    ASSERT_TRUE(eventually(
        [&] { return truthy("return document.body.innerText.includes('Re-pair your devices');"); },
        30s))
        << "the re-pairing notice shows";
    driver->screenshot(artifacts_dir() / "shell-re-pairing-notice.png");
    driver->execute(kClick);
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
    driver->screenshot(artifacts_dir() / "shell-devices-profile.png");
}
