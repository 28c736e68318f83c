// The History page inside the real shell: the stand-in daemon's history listed in the main
// window, and Copy asking the daemon to put an entry back on the clipboard.
#include <gtest/gtest.h>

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

json::object entry(const std::string& id, const std::string& text, std::int64_t active_ms) {
    return {{"id", id}, {"kind", "text"}, {"text", text}, {"activeTime", active_ms}};
}

class HistoryE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
        if (!fs::exists("/usr/bin/WebKitWebDriver"))
            GTEST_SKIP() << "WebKitWebDriver is not installed";
        if (!fs::exists("/usr/bin/curl")) GTEST_SKIP() << "curl is needed";
        if (!fs::exists(bin_dir() / "dezuvov")) GTEST_SKIP() << "the stand-in daemon is not built";
        x = std::make_unique<Xvfb>();
        ASSERT_TRUE(x->ok());
        // The daemon runs before the shell, which adopts it, so its history is seeded first.
        daemon = std::make_unique<Process>(bin_dir() / "dezuvov", std::vector<std::string>{},
                                           home.env(x->display()), home.path() / "daemon.txt");
        ASSERT_TRUE(eventually([&] { return fs::exists(home.data_root() / "daemon.conn"); }));
        auto record = json::parse(read_file(home.data_root() / "daemon.conn"));
        port = std::to_string(record.at("port").to_number<int>());
        seed("encryption.state", R"({"initialized":true,"sessionReady":true})");
        seed("lifecycle", R"({"state":"Ready","pendingReason":null,"retries":0,"ready":false})");
        allow_automatic_unlock();
    }

    // The page shows history only once the shell's content lock is open: with automatic unlock
    // on, its first status query opens it, as on a device whose key the keyring holds.
    void allow_automatic_unlock() {
        auto settings = data("settings");
        auto& record = settings.as_object().contains("value") ? settings.at("value") : settings;
        record.as_object()["security"].as_object()["autoUnlockEnabled"] = true;
        seed("settings", json::serialize(record));
    }
    void control(const std::string& path, const std::string& body) {
        const auto file = home.path() / "control.json";
        std::ofstream(file) << body;
        const auto command =
            "curl -sf -X POST -H 'Content-Type: application/json' --data-binary @" + file.string() +
            " http://127.0.0.1:" + port + path + " >/dev/null";
        ASSERT_EQ(system(command.c_str()), 0) << path;
    }
    void seed(const std::string& key, const std::string& value) {
        control("/__control/data", R"({"key":")" + key + R"(","value":)" + value + "}");
    }
    json::value data(const std::string& key) {
        const auto file = home.path() / "data.json";
        const auto command =
            "curl -sf http://127.0.0.1:" + port + "/__control/data/" + key + " > " + file.string();
        if (system(command.c_str()) != 0) return nullptr;
        try {
            return json::parse(read_file(file));
        } catch (...) {
            return nullptr;
        }
    }

    void open_shell() {
        auto env = home.env(x->display());
        env["ZQ_WEBVIEW_AUTOMATION"] = "1";
        driver = WebDriver::start(env, home.path() / "driver-output.txt");
        ASSERT_TRUE(driver);
        ASSERT_TRUE(driver->new_session(bin_dir() / "morvessa")) << driver->last_error();
    }

    bool truthy(const std::string& script) {
        auto value = driver->execute(script);
        return value && value->is_bool() && value->as_bool();
    }
    json::value value(const std::string& script) {
        return driver->execute(script).value_or(json::value(nullptr));
    }
    // A screenshot once the page has painted what it shows: two animation frames, then the shot.
    void settled_screenshot(const std::string& name) {
        driver->execute_async(
            "const done = arguments[0];"
            "requestAnimationFrame(() => requestAnimationFrame(() => done(true)));");
        driver->screenshot(artifacts_dir() / name);
    }

    Home home;
    std::unique_ptr<Xvfb> x;
    std::unique_ptr<Process> daemon;
    std::unique_ptr<WebDriver> driver;
    std::string port;
};

}  // namespace

TEST_F(HistoryE2E, TheHistoryListsTheDaemonsEntriesAndCopyRestoresOne) {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    // Captured oldest first, as the daemon would have seen them; each capture goes on top.
    auto link = entry("link-1", "https://example.com/docs/start", now - 120'000);
    link["linkUrls"] = json::array{"https://example.com/docs/start"};
    for (const auto& record : {entry("code-1", "const answer = 42;", now - 180'000), link,
                               entry("note-1", "Meeting notes\nBring the slides", now - 60'000)})
        control("/__control/clipboard/capture", json::serialize(record));
    open_shell();

    const std::string ids =
        "return [...document.querySelectorAll('[data-testid=\"history-card\"]')]"
        ".map((card) => card.getAttribute('data-entry-id')).join(',');";
    ASSERT_TRUE(eventually([&] { return value(ids) == json::value("note-1,link-1,code-1"); }, 40s))
        << "cards: " << json::serialize(value(ids)) << "\npage: "
        << json::serialize(value("return document.body ? document.body.innerText : null;"));
    // The first entry is selected and previewed.
    ASSERT_TRUE(eventually(
        [&] {
            return truthy(
                "const p = document.querySelector('[data-testid=\"clipboard-preview\"]');"
                "return !!p && p.getAttribute('data-entry-id') === 'note-1' &&"
                " p.innerText.includes('Bring the slides');");
        },
        20s));
    settled_screenshot("shell-history-list.png");

    // Select the second entry and copy it from the preview's action bar.
    ASSERT_TRUE(
        truthy("const card = "
               "document.querySelector('[data-testid=\"history-card\"][data-entry-id=\"link-1\"]');"
               "if (!card) return false; card.click(); return true;"));
    ASSERT_TRUE(eventually(
        [&] {
            return truthy(
                "const p = document.querySelector('[data-testid=\"clipboard-preview\"]');"
                "return !!p && p.getAttribute('data-entry-id') === 'link-1';");
        },
        10s));
    ASSERT_TRUE(eventually(
        [&] {
            return truthy(
                "const bar = document.querySelector('[data-testid=\"clipboard-action-bar\"]');"
                "const copy = bar && bar.querySelector('button[data-action=\"copy\"]');"
                "if (!copy || copy.disabled) return false; copy.click(); return true;");
        },
        10s));
    ASSERT_TRUE(
        eventually([&] { return data("clipboard.restored") == json::array{"link-1"}; }, 10s))
        << json::serialize(data("clipboard.restored"));
    // The copied entry moves to the top of the list.
    EXPECT_TRUE(eventually([&] { return value(ids) == json::value("link-1,note-1,code-1"); }, 10s))
        << json::serialize(value(ids));
    settled_screenshot("shell-history-copied.png");
    EXPECT_EQ(value(ids), json::value("link-1,note-1,code-1"));
}
