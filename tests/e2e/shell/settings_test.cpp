#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fstream>
#include <sstream>

#include "session.hpp"
#include "webdriver.hpp"

using namespace zq_e2e;
namespace fs = std::filesystem;
namespace json = boost::json;

namespace {

// Page helpers: the daemon call the page itself would make, and clicks by accessible name.
constexpr const char* kPageHelpers = R"JS(
window.__zqDaemon = async (method, path, body) => {
  const c = window.__zqCommands;
  const info = await c.getDaemonConnectionInfo();
  const session = await c.getDaemonSession();
  const sep = path.includes('?') ? '&' : '?';
  const r = await fetch(info.baseUrl + path + sep + 'auth=' + encodeURIComponent('Session ' + session.sessionToken), {
    method, headers: {'Content-Type': 'application/json'}, body: body === undefined ? undefined : JSON.stringify(body)});
  return {status: r.status, body: await r.json()};
};
window.__zqClick = (name) => {
  const el = [...document.querySelectorAll('button, [role=switch], a')].find(
    (e) => e.getAttribute('aria-label') === name || e.textContent.trim() === name);
  if (!el) return false;
  el.click();
  return true;
};
)JS";

class SettingsE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
        if (!fs::exists("/usr/bin/WebKitWebDriver"))
            GTEST_SKIP() << "WebKitWebDriver is not installed";
        if (!fs::exists(bin_dir() / "dezuvov")) GTEST_SKIP() << "the stand-in daemon is not built";
        x = std::make_unique<Xvfb>();
        ASSERT_TRUE(x->ok());
        auto env = home.env(x->display());
        env["ZQ_WEBVIEW_AUTOMATION"] = "1";
        driver = WebDriver::start(env, home.path() / "driver-output.txt");
        ASSERT_TRUE(driver);
        ASSERT_TRUE(driver->new_session(bin_dir() / "morvessa")) << driver->last_error();
        wait_for_commands();
    }

    void wait_for_commands() {
        ASSERT_TRUE(eventually(
            [&] { return truthy("return typeof window.__zqCommands === 'object';"); }, 30s));
        driver->execute(kPageHelpers);
    }

    bool truthy(const std::string& script) {
        auto value = driver->execute(script);
        return value && value->is_bool() && value->as_bool();
    }

    json::value page(const std::string& body) {
        auto result = driver->execute_async(
            "const done = arguments[0]; Promise.resolve().then(() => " + body +
            ").then(v => done(JSON.stringify({ok: v})), e => done(JSON.stringify({err: "
            "String(e)})));");
        if (!result || !result->is_string()) return json::value(driver->last_error());
        return json::parse(result->as_string());
    }

    json::value settings() {
        return page("window.__zqDaemon('GET', '/settings')").at("ok").at("body").at("data");
    }

    bool click(const std::string& name) {
        return eventually(
            [&] {
                return truthy("return window.__zqClick(" + json::serialize(json::value(name)) +
                              ");");
            },
            10s);
    }

    std::string daemon_pid() {
        std::ifstream in(home.data_root() / ".daemon-pid");
        std::stringstream text;
        text << in.rdbuf();
        try {
            auto record = json::parse(text.str());
            return record.is_object() ? json::serialize(record.at("pid")) : json::serialize(record);
        } catch (...) {
            return {};
        }
    }

    Home home;
    std::unique_ptr<Xvfb> x;
    std::unique_ptr<WebDriver> driver;
};

}  // namespace

TEST_F(SettingsE2E, TheSettingsPageShowsTheRecordSavesASwitchAndRestartsTheDaemon) {
    auto saved = page(
        "window.__zqDaemon('PUT', '/settings', {general: {language: 'en-US', deviceName: 'Shell "
        "Box'}})");
    ASSERT_EQ(saved.at("ok").at("status"), 200) << json::serialize(saved);
    driver->execute("localStorage.setItem('morvessa.language', 'en-US'); location.reload();");
    wait_for_commands();

    ASSERT_TRUE(click("Settings"));
    ASSERT_TRUE(eventually(
        [&] {
            return truthy(
                "const i = document.querySelector('input[aria-label=\"Device Name\"]'); "
                "return !!i && i.value === 'Shell Box';");
        },
        20s))
        << "the page shows the daemon's record";
    driver->screenshot(artifacts_dir() / "shell-settings-general.png");

    ASSERT_TRUE(click("Sync"));
    ASSERT_TRUE(click("Auto sync"));
    EXPECT_TRUE(
        eventually([&] { return settings().at("sync").at("autoSyncEnabled") == false; }, 10s))
        << "the switch reached the daemon's PUT";

    ASSERT_TRUE(click("Network"));
    ASSERT_TRUE(click("LAN-only Mode"));
    EXPECT_TRUE(eventually(
        [&] { return settings().at("network").at("allowRelayFallback") == false; }, 10s));
    ASSERT_TRUE(eventually(
        [&] { return truthy("return document.body.innerText.includes('Restart now');"); }, 10s))
        << "a network change asks for a restart";
    driver->screenshot(artifacts_dir() / "shell-settings-network-restart.png");

    const auto before = daemon_pid();
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(click("Restart now"));
    EXPECT_TRUE(eventually(
        [&] { return truthy("return document.body.innerText.includes('Restart complete');"); },
        30s))
        << json::serialize(driver->execute("return document.body.innerText;").value_or(nullptr));
    EXPECT_TRUE(eventually(
        [&] {
            const auto after = daemon_pid();
            return !after.empty() && after != before;
        },
        10s))
        << "the stand-in daemon was restarted";
}
