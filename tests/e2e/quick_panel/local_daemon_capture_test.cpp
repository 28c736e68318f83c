// The real program as `make run` starts it, on a fresh home under a private X server: what another
// application copies while the daemon is not running is not lost. After a crash of the daemon and
// one Retry it is the newest entry; on a cold launch that puts the newest entry back on the
// clipboard, it is kept before the clipboard is overwritten.

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <csignal>
#include <fstream>
#include <sstream>

#include "shell_page.hpp"
#include "x11_clipboard_clients.hpp"

namespace {

using namespace zq_e2e;
namespace json = boost::json;
namespace fs = std::filesystem;

const std::map<std::string, std::string> kLocalDaemon{{"ZQ_FAKE_DAEMON_LOCAL", "1"}};

class LocalDaemonCapture : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto why = ShellPage::missing(); !why.empty()) GTEST_SKIP() << why;
        x_ = std::make_unique<Xvfb>();
        ASSERT_TRUE(x_->ok());
        reader_ = std::make_unique<Reader>(x_->display());
    }
    void TearDown() override {
        if (shell_) shell_->quit();
    }

    // Starts the program; with `english`, saves English as the language and reloads the page in
    // it, as the tests look for English texts.
    void launch(bool english) {
        std::string error;
        shell_ = ShellPage::launch(home_, x_->display(), error, kLocalDaemon);
        ASSERT_TRUE(shell_) << error;
        if (!english) return;
        auto saved =
            shell_->page("window.__zqDaemon('PUT', '/settings', {general: {language: 'en-US'}})");
        ASSERT_EQ(saved.at("ok").at("status"), 200) << json::serialize(saved);
        ASSERT_TRUE(shell_->reload("localStorage.setItem('morvessa.language', 'en-US');"));
    }

    std::string body_text() { return shell_->text(); }
    // The history cards' texts, as the page shows them, first on top.
    std::vector<std::string> cards() {
        auto value = shell_->driver().execute(
            "return [...document.querySelectorAll('[data-testid=\"history-card\"]')]"
            ".map((c) => c.innerText);");
        std::vector<std::string> texts;
        if (value && value->is_array())
            for (const auto& text : value->as_array())
                if (text.is_string()) texts.emplace_back(text.as_string());
        return texts;
    }
    // The history as the page's own connection to the daemon lists it: each entry's preview,
    // newest first.
    std::vector<std::string> listed() {
        auto answer = shell_->daemon("GET", "/clipboard/entries?limit=50");
        std::vector<std::string> previews;
        const auto* body = answer.as_object().if_contains("body");
        const auto* data =
            body && body->is_object() ? body->as_object().if_contains("data") : nullptr;
        if (data && data->is_array())
            for (const auto& entry : data->as_array())
                previews.emplace_back(entry.at("preview").as_string());
        return previews;
    }
    static std::size_t count(const std::vector<std::string>& texts, const std::string& text) {
        return static_cast<std::size_t>(
            std::count_if(texts.begin(), texts.end(),
                          [&](const auto& t) { return t.find(text) != std::string::npos; }));
    }
    long long daemon_pid() {
        std::ifstream record(home_.data_root() / ".daemon-pid");
        std::stringstream raw;
        raw << record.rdbuf();
        boost::system::error_code ec;
        auto parsed = json::parse(raw.str(), ec);
        return ec ? 0 : parsed.at("pid").to_number<long long>();
    }

    Home home_;
    std::unique_ptr<Xvfb> x_;
    std::unique_ptr<Reader> reader_;
    std::unique_ptr<ShellPage> shell_;
};

TEST_F(LocalDaemonCapture, ACopyMadeWhileTheDaemonWasKilledIsOnTopOnceAfterOneRetry) {
    ASSERT_NO_FATAL_FAILURE(launch(true));
    ASSERT_TRUE(eventually(
        [&] { return body_text().find("No clipboard items") != std::string::npos; }, 40s))
        << body_text();
    const std::string before = "Copied before the daemon crashed";
    const std::string meanwhile = "Copied while the daemon was down";
    Owner first(x_->display(), {{"UTF8_STRING", before}}, true);
    ASSERT_TRUE(eventually([&] {
        auto shown = cards();
        return !shown.empty() && shown[0].find(before) != std::string::npos;
    })) << body_text();

    // kill -9: no goodbye, its records stay behind.
    const auto pid = daemon_pid();
    ASSERT_GT(pid, 1);
    ASSERT_EQ(kill(static_cast<pid_t>(pid), SIGKILL), 0);
    ASSERT_TRUE(eventually(
        [&] { return body_text().find("Unable to start right now") != std::string::npos; }, 60s))
        << body_text();

    // Another application copies while no daemon runs.
    Owner second(x_->display(), {{"UTF8_STRING", meanwhile}}, true);
    ASSERT_TRUE(eventually([&] { return reader_->clipboard_owner() == second.window(); }));

    // One Retry.
    ASSERT_TRUE(shell_->click("Retry"));
    ASSERT_TRUE(eventually(
        [&] {
            auto shown = cards();
            return !shown.empty() && shown[0].find(meanwhile) != std::string::npos;
        },
        60s))
        << body_text();
    EXPECT_NE(daemon_pid(), pid) << "a new daemon answers";
    auto shown = cards();
    EXPECT_EQ(count(shown, meanwhile), 1u) << body_text();
    EXPECT_EQ(count(shown, before), 1u) << body_text();
    auto kept = listed();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept[0], meanwhile);
    EXPECT_EQ(count(kept, meanwhile), 1u);
    EXPECT_EQ(count(kept, before), 1u);
    EXPECT_TRUE(shell_->driver().screenshot(artifacts_dir() / "copy-while-down-after-retry.png"));
}

// "Restore clipboard on startup" on: a cold launch puts the newest entry back on the clipboard,
// after asking the daemon to keep what the clipboard holds. Whether the daemon had already
// recorded that copy at its start (it is then the newest entry, and what is restored) or records
// it on the request (and the older newest entry is restored), the copy is in the history once.
TEST_F(LocalDaemonCapture, AColdLaunchThatRestoresTheNewestEntryKeepsWhatWasCopiedMeanwhile) {
    ASSERT_NO_FATAL_FAILURE(launch(true));
    ASSERT_TRUE(eventually(
        [&] { return body_text().find("No clipboard items") != std::string::npos; }, 40s))
        << body_text();
    const std::string newest = "The newest entry before the quit";
    const std::string meanwhile = "Copied while the program was not running";
    {
        Owner copy(x_->display(), {{"UTF8_STRING", newest}}, true);
        ASSERT_TRUE(eventually([&] {
            auto shown = cards();
            return !shown.empty() && shown[0].find(newest) != std::string::npos;
        })) << body_text();
    }

    // The user switches "Restore clipboard on startup" on in Settings.
    ASSERT_TRUE(eventually(
        [&] { return shell_->click("Settings", 2s) && shell_->click("General", 2s); }, 30s));
    ASSERT_TRUE(shell_->click("Restore clipboard on startup"));
    ASSERT_TRUE(eventually([&] {
        auto settings = shell_->daemon("GET", "/settings");
        const auto* general = settings.at("body").at("data").as_object().if_contains("general");
        return general && general->at("restoreLastEntryOnStartup") == json::value(true);
    }));

    // Quit stops the daemon the program started.
    shell_->quit();
    shell_.reset();
    ASSERT_TRUE(eventually([&] { return !fs::exists(home_.data_root() / ".daemon-pid"); }, 20s));

    Owner copy(x_->display(), {{"UTF8_STRING", meanwhile}}, true);
    ASSERT_TRUE(eventually([&] { return reader_->clipboard_owner() == copy.window(); }));

    // A cold launch: the program starts the daemon and then restores the newest entry.
    ASSERT_NO_FATAL_FAILURE(launch(false));
    ASSERT_TRUE(eventually(
        [&] {
            return home_.logged("restored most recent clipboard entry to the OS clipboard") ||
                   home_.logged("failed to restore most recent clipboard entry");
        },
        60s));
    EXPECT_TRUE(home_.logged("restored most recent clipboard entry to the OS clipboard"));
    EXPECT_FALSE(
        home_.logged("failed to preserve current clipboard content before startup restore"));

    auto kept = listed();
    EXPECT_EQ(count(kept, meanwhile), 1u) << "kept once";
    EXPECT_EQ(count(kept, newest), 1u);
    EXPECT_NE(reader_->clipboard_owner(), copy.window()) << "the restore took the clipboard";
    auto pasted = reader_->read("UTF8_STRING");
    ASSERT_TRUE(pasted);
    EXPECT_TRUE(pasted->bytes == meanwhile || pasted->bytes == newest) << pasted->bytes;
    ASSERT_TRUE(eventually([&] { return count(cards(), meanwhile) == 1; }, 30s)) << body_text();
}

}  // namespace
