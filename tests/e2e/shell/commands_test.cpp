#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fstream>

#include "session.hpp"
#include "webdriver.hpp"

using namespace zq_e2e;
namespace fs = std::filesystem;
namespace json = boost::json;

namespace {
class CommandsE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
        if (!fs::exists("/usr/bin/WebKitWebDriver"))
            GTEST_SKIP() << "WebKitWebDriver is not installed";
        x = std::make_unique<Xvfb>();
        ASSERT_TRUE(x->ok());
        auto env = home.env(x->display());
        env["ZQ_WEBVIEW_AUTOMATION"] = "1";
        driver = WebDriver::start(env, home.path() / "driver-output.txt");
        ASSERT_TRUE(driver);
        ASSERT_TRUE(driver->new_session(bin_dir() / "morvessa")) << driver->last_error();
        ASSERT_TRUE(eventually(
            [&] {
                auto ready = driver->execute("return typeof window.__zqCommands === 'object';");
                return ready && ready->is_bool() && ready->as_bool();
            },
            30s));
    }
    // Runs `body` (an expression giving a promise) in the page; its settled outcome as JSON.
    json::value page(const std::string& body) {
        auto result = driver->execute_async(
            "const done = arguments[0]; Promise.resolve().then(() => " + body +
            ").then(v => done(JSON.stringify({ok: v})), e => done(JSON.stringify({err: e})));");
        if (!result || !result->is_string()) return json::value(driver->last_error());
        return json::parse(result->as_string());
    }
    Home home;
    std::unique_ptr<Xvfb> x;
    std::unique_ptr<WebDriver> driver;
};
}  // namespace

TEST_F(CommandsE2E, PagesCallTheShellThroughTheGeneratedBindings) {
    auto id = page("window.__zqCommands.getDeviceId()");
    std::ifstream in(home.data_root() / "device_id.txt");
    std::string stored;
    std::getline(in, stored);
    EXPECT_EQ(id, json::parse(R"({"ok":")" + stored + R"("})")) << json::serialize(id);

    auto meta = page("window.__zqCommands.getDeviceMeta()");
    ASSERT_TRUE(meta.as_object().contains("ok")) << json::serialize(meta);
    EXPECT_EQ(meta.at("ok").at("platform"), "linux");
    EXPECT_EQ(meta.at("ok").at("deviceId"), json::value(stored));

    auto pid = page("window.__zqCommands.getShellPid()");
    ASSERT_TRUE(pid.as_object().contains("ok")) << json::serialize(pid);
    EXPECT_GT(pid.at("ok").to_number<double>(), 1);
}

TEST_F(CommandsE2E, AMistypedArgumentIsRefusedWithItsText) {
    auto reply = page(
        "window.__ZQ_IPC__.postMessage(JSON.stringify({cmd: 'set_tray_language', args: "
        "{language: 5}})).then(JSON.parse)");
    ASSERT_TRUE(reply.as_object().contains("ok")) << json::serialize(reply);
    EXPECT_EQ(reply.at("ok").at("ok"), false);
    const auto text = json::serialize(reply.at("ok").at("payload"));
    EXPECT_NE(text.find("invalid args `language` for command `set_tray_language`"),
              std::string::npos)
        << text;

    // A DOM keeps the last of two equal keys; the bridge still sees that a member came twice.
    auto twice = page(
        "window.__ZQ_IPC__.postMessage('{\"cmd\": \"set_tray_language\", \"args\": "
        "{\"language\": \"en-US\", \"language\": \"ja-JP\"}}').then(JSON.parse)");
    ASSERT_TRUE(twice.as_object().contains("ok")) << json::serialize(twice);
    EXPECT_EQ(twice.at("ok").at("ok"), false) << json::serialize(twice);
    EXPECT_NE(json::serialize(twice).find("invalid args `language`"), std::string::npos)
        << json::serialize(twice);

    auto unknown = page(
        "window.__ZQ_IPC__.postMessage(JSON.stringify({cmd: 'no_such_command', args: "
        "{}})).then(JSON.parse)");
    EXPECT_EQ(unknown.at("ok").at("payload"), "Command no_such_command not found");

    auto refused = page(
        "window.__ZQ_IPC__.postMessage(JSON.stringify({cmd: 'plugin:window|set_size', args: "
        "{}})).then(JSON.parse)");
    EXPECT_EQ(refused.at("ok").at("payload"), "Command plugin:window|set_size not allowed by ACL");
}

TEST_F(CommandsE2E, TheMainPageShowsItsFrameInEachLanguageChosenAtStart) {
    struct Language {
        const char* code;
        const char* history;
        const char* settings;
    } languages[] = {{"zh-CN", "历史", "设置"},         {"zh-TW", "歷史", "設定"},
                     {"en-US", "History", "Settings"},  {"ja-JP", "履歴", "設定"},
                     {"ru-RU", "История", "Настройки"}, {"pt-BR", "Histórico", "Configurações"}};
    for (const auto& language : languages) {
        // The language follows the daemon's setting; the page's own copy only bridges the start.
        auto saved =
            page(std::string("(async () => { const c = window.__zqCommands;") +
                 " const info = await c.getDaemonConnectionInfo();" +
                 " const session = await c.getDaemonSession();" +
                 " const r = await fetch(info.baseUrl + '/settings?auth=' + " +
                 "encodeURIComponent('Session ' + session.sessionToken), {method: 'PUT'," +
                 " headers: {'Content-Type': 'application/json'}, body: JSON.stringify(" +
                 "{general: {language: '" + language.code + "'}})}); return r.status; })()");
        ASSERT_EQ(saved, json::parse(R"({"ok":200})")) << json::serialize(saved);
        driver->execute(std::string("localStorage.setItem('morvessa.language', '") + language.code +
                        "'); location.reload();");
        ASSERT_TRUE(eventually(
            [&] {
                auto ready = driver->execute("return typeof window.__zqCommands === 'object';");
                return ready && ready->is_bool() && ready->as_bool();
            },
            30s));
        const std::string probe =
            std::string("return [...document.querySelectorAll('a')].some(a => ") +
            "(a.getAttribute('aria-label') || a.textContent || '').includes('" + language.history +
            "')) && document.body.innerHTML.includes('" + language.settings + "');";
        EXPECT_TRUE(eventually(
            [&] {
                auto shown = driver->execute(probe);
                return shown && shown->is_bool() && shown->as_bool();
            },
            20s))
            << language.code;
        driver->screenshot(artifacts_dir() / (std::string("shell-main-") + language.code + ".png"));
    }
}
