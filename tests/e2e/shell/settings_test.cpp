#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fstream>
#include <sstream>

#include "session.hpp"
#include "shell_page.hpp"

using namespace zq_e2e;
namespace fs = std::filesystem;
namespace json = boost::json;

namespace {

class SettingsE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto why = ShellPage::missing(); !why.empty()) GTEST_SKIP() << why;
        x = std::make_unique<Xvfb>();
        ASSERT_TRUE(x->ok());
        std::string error;
        shell = ShellPage::launch(home, x->display(), error);
        ASSERT_TRUE(shell) << error;
    }

    json::value settings() { return shell->daemon("GET", "/settings").at("body").at("data"); }
    bool click(const std::string& name) { return shell->click(name); }
    bool truthy(const std::string& script) { return shell->truthy(script); }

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
    std::unique_ptr<ShellPage> shell;
};

}  // namespace

TEST_F(SettingsE2E, TheSettingsPageShowsTheRecordSavesASwitchAndRestartsTheDaemon) {
    auto saved = shell->page(
        "window.__zqDaemon('PUT', '/settings', {general: {language: 'en-US', deviceName: 'Shell "
        "Box'}})");
    ASSERT_EQ(saved.at("ok").at("status"), 200) << json::serialize(saved);
    ASSERT_TRUE(shell->reload("localStorage.setItem('morvessa.language', 'en-US');"));

    ASSERT_TRUE(click("Settings"));
    ASSERT_TRUE(eventually(
        [&] {
            return truthy(
                "const i = document.querySelector('input[aria-label=\"Device Name\"]'); "
                "return !!i && i.value === 'Shell Box';");
        },
        20s))
        << "the page shows the daemon's record";
    shell->driver().screenshot(artifacts_dir() / "shell-settings-general.png");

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
    shell->driver().screenshot(artifacts_dir() / "shell-settings-network-restart.png");

    const auto before = daemon_pid();
    ASSERT_FALSE(before.empty());
    // "Restart complete" shows for a moment only; on a busy machine one look and the next can
    // fall on either side of it, so the page notes that it was shown.
    ASSERT_TRUE(
        truthy("window.__zqRestartShown = false;"
               "new MutationObserver((changes, observer) => {"
               "  if (document.body.innerText.includes('Restart complete')) {"
               "    window.__zqRestartShown = true; observer.disconnect(); }"
               "}).observe(document.body, {subtree: true, childList: true, characterData: true});"
               "return true;"));
    ASSERT_TRUE(click("Restart now"));
    EXPECT_TRUE(eventually([&] { return truthy("return window.__zqRestartShown === true;"); }, 30s))
        << shell->text();
    EXPECT_TRUE(eventually(
        [&] {
            const auto after = daemon_pid();
            return !after.empty() && after != before;
        },
        10s))
        << "the stand-in daemon was restarted";
}
