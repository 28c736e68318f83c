// The real program as `make run` starts it, on a fresh home under a private X server: the stand-in
// daemon it spawns records what a GTK application copies (text, an image, a file list), the main
// window and the quick panel show it, Enter in the panel pastes it into another window, and after
// Quit and a new start the entries, a changed language and a changed shortcut are still there.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>

#include "copy_source.hpp"
#include "panel_rig.hpp"
#include "shell_page.hpp"

namespace {

using namespace zq_e2e;
namespace json = boost::json;
namespace fs = std::filesystem;

const std::map<std::string, std::string> kLocalDaemon{{"ZQ_FAKE_DAEMON_LOCAL", "1"}};

class LocalDaemonProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto why = ShellPage::missing(); !why.empty()) GTEST_SKIP() << why;
        if (!fs::exists(copy_source())) GTEST_SKIP() << "the copy source is not built";
        x_ = std::make_unique<Xvfb>();
        ASSERT_TRUE(x_->ok());
        client_ = std::make_unique<XClient>(x_->display());
        keys_ = XOpenDisplay(x_->display().c_str());
        ASSERT_TRUE(client_->ok() && keys_);
    }
    void TearDown() override {
        if (shell_) shell_->quit();
        if (keys_) XCloseDisplay(keys_);
    }

    void launch() {
        std::string error;
        shell_ = ShellPage::launch(home_, x_->display(), error, kLocalDaemon);
        ASSERT_TRUE(shell_) << error;
        ASSERT_TRUE(
            eventually([&] { return home_.logged("Quick panel window pre-created"); }, 30s));
    }

    // Launches, saves English as the language and reloads the page in it: the tests wait for
    // English texts.
    void launch_in_english() {
        ASSERT_NO_FATAL_FAILURE(launch());
        auto saved =
            shell_->page("window.__zqDaemon('PUT', '/settings', {general: {language: 'en-US'}})");
        ASSERT_EQ(saved.at("ok").at("status"), 200) << json::serialize(saved);
        ASSERT_TRUE(shell_->reload("localStorage.setItem('morvessa.language', 'en-US');"));
    }

    // The first history card's text, or empty.
    std::string top_card() {
        auto value = shell_->driver().execute(
            "const c = document.querySelector('[data-testid=\"history-card\"]');"
            "return c ? c.innerText : '';");
        return value && value->is_string() ? std::string(value->as_string()) : std::string();
    }
    std::vector<std::string> card_ids() {
        auto value = shell_->driver().execute(
            "return [...document.querySelectorAll('[data-testid=\"history-card\"]')]"
            ".map((c) => c.getAttribute('data-entry-id'));");
        std::vector<std::string> ids;
        if (value && value->is_array())
            for (const auto& id : value->as_array())
                if (id.is_string()) ids.emplace_back(id.as_string());
        return ids;
    }
    json::value settings() { return shell_->daemon("GET", "/settings").at("body").at("data"); }
    std::string body_text() { return shell_->text(); }

    bool press_ctrl_alt_b() {
        const KeySym chord[] = {XK_Control_L, XK_Alt_L, XK_b};
        for (KeySym k : chord) XTestFakeKeyEvent(keys_, XKeysymToKeycode(keys_, k), True, 0);
        for (int i = 2; i >= 0; --i)
            XTestFakeKeyEvent(keys_, XKeysymToKeycode(keys_, chord[i]), False, 0);
        XSync(keys_, False);
        return true;
    }
    void press_chord(std::vector<KeySym> chord) {
        for (KeySym k : chord) XTestFakeKeyEvent(keys_, XKeysymToKeycode(keys_, k), True, 0);
        for (auto k = chord.size(); k-- > 0;)
            XTestFakeKeyEvent(keys_, XKeysymToKeycode(keys_, chord[k]), False, 0);
        XSync(keys_, False);
    }
    bool panel_viewable() {
        auto w = client_->find("Quick Panel");
        return w && w->viewable;
    }

    Home home_;
    std::unique_ptr<Xvfb> x_;
    std::unique_ptr<XClient> client_;
    Display* keys_ = nullptr;
    std::unique_ptr<ShellPage> shell_;
};

TEST_F(LocalDaemonProgram, RecordsCopiesAndKeepsThemWithTheSettingsAcrossAQuit) {
    ASSERT_NO_FATAL_FAILURE(launch_in_english());

    // The default state is one the page can work with: it leaves its start-up screen for the
    // (still empty) history.
    ASSERT_TRUE(eventually(
        [&] {
            auto text = body_text();
            return text.find("Starting the app") == std::string::npos &&
                   text.find("No clipboard items") != std::string::npos;
        },
        40s))
        << body_text();

    const std::string text =
        "Copied in a GTK window at " +
        std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    Copy copy_text(home_, x_->display(), {"text", text});
    ASSERT_TRUE(copy_text.copied());
    ASSERT_TRUE(eventually([&] { return top_card().find(text) != std::string::npos; }, 20s))
        << "top card: " << top_card();

    Copy copy_image(home_, x_->display(), {"image", "64x32"});
    ASSERT_TRUE(copy_image.copied());
    ASSERT_TRUE(eventually(
        [&] {
            return top_card().find(
                       "64\xC3\x97"
                       "32") != std::string::npos;
        },
        20s))
        << "top card: " << top_card();

    const auto report = home_.path() / "Quarterly report.txt";
    std::ofstream(report) << "numbers\n";
    Copy copy_files(home_, x_->display(),
                    {"files", "file://" + home_.path().string() + "/Quarterly%20report.txt"});
    ASSERT_TRUE(copy_files.copied());
    ASSERT_TRUE(eventually(
        [&] { return top_card().find("Quarterly report.txt") != std::string::npos; }, 20s))
        << "top card: " << top_card();
    const auto before_quit = card_ids();
    ASSERT_EQ(before_quit.size(), 3u);

    // Security offers the passphrase reset: this device is the space's one active member.
    ASSERT_TRUE(eventually(
        [&] { return shell_->click("Settings", 2s) && shell_->click("Security & Privacy", 2s); },
        30s));
    EXPECT_TRUE(shell_->shows_text("Choose a new passphrase without deleting your history."))
        << body_text();

    auto saved = shell_->page(
        "window.__zqDaemon('PUT', '/settings', {keyboardShortcuts: {shortcuts: "
        "{'global.toggleQuickPanel': 'ctrl+alt+b'}}})");
    ASSERT_EQ(saved.at("ok").at("status"), 200) << json::serialize(saved);
    shell_->quit();
    shell_.reset();
    // Quit stops the daemon it started; its process record goes with it.
    ASSERT_TRUE(eventually([&] { return !fs::exists(home_.data_root() / ".daemon-pid"); }, 20s));

    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(eventually([&] { return card_ids() == before_quit; }, 40s))
        << "cards after the restart: " << card_ids().size() << "\n"
        << body_text();
    auto kept = settings();
    EXPECT_EQ(kept.at("general").at("language"), "en-US");
    EXPECT_EQ(kept.at("keyboardShortcuts").at("global.toggleQuickPanel"), "ctrl+alt+b");

    // The settings page shows the binding, and it is the one the shell registered.
    ASSERT_TRUE(eventually(
        [&] { return shell_->click("Settings", 2s) && shell_->click("Shortcuts", 2s); }, 30s));
    EXPECT_TRUE(shell_->shows_text("Ctrl+Alt+B")) << body_text();
    ASSERT_TRUE(eventually([&] { return home_.logged("Global shortcut registered"); }, 20s));
    press_ctrl_alt_b();
    EXPECT_TRUE(eventually([&] { return panel_viewable(); }, 20s));
}

// The daemon dies under the running program: the panel says history is unavailable (it offers no
// Unlock, nothing is locked), one Retry on the main window's failure screen brings the daemon and
// the history back, and a language chosen afterwards reaches the panel without a restart.
TEST_F(LocalDaemonProgram, OneRetryBringsAKilledDaemonBackAndThePanelFollowsTheLanguage) {
    ASSERT_NO_FATAL_FAILURE(launch_in_english());
    ASSERT_TRUE(eventually(
        [&] { return body_text().find("No clipboard items") != std::string::npos; }, 40s))
        << body_text();
    const std::string text = "Kept across a crash of the daemon";
    Copy copy_text(home_, x_->display(), {"text", text});
    ASSERT_TRUE(copy_text.copied());
    ASSERT_TRUE(eventually([&] { return top_card().find(text) != std::string::npos; }, 20s));

    auto& driver = shell_->driver();
    std::string main_handle;
    std::string panel_handle;
    for (const auto& handle : driver.window_handles()) {
        if (!driver.switch_to_window(handle)) continue;
        if (shell_->truthy(
                "return document.querySelector('[data-testid=\"quick-panel\"]') !== null;"))
            panel_handle = handle;
        else if (shell_->truthy("return document.querySelector('[data-view]') !== null;"))
            main_handle = handle;
    }
    ASSERT_FALSE(main_handle.empty());
    ASSERT_FALSE(panel_handle.empty());
    ASSERT_TRUE(driver.switch_to_window(main_handle));

    // kill -9: no goodbye, its records stay behind.
    std::ifstream record(home_.data_root() / ".daemon-pid");
    std::stringstream raw;
    raw << record.rdbuf();
    const auto pid = json::parse(raw.str()).at("pid").to_number<long long>();
    ASSERT_GT(pid, 1);
    ASSERT_EQ(kill(static_cast<pid_t>(pid), SIGKILL), 0);

    ASSERT_TRUE(eventually(
        [&] { return body_text().find("Unable to start right now") != std::string::npos; }, 60s))
        << body_text();
    EXPECT_TRUE(driver.screenshot(artifacts_dir() / "daemon-killed-main-window.png"));

    // Meanwhile the panel, shown, says the history is unavailable and offers no Unlock.
    press_chord({XK_Control_L, XK_Alt_L, XK_v});
    ASSERT_TRUE(eventually([&] { return panel_viewable(); }, 20s));
    ASSERT_TRUE(driver.switch_to_window(panel_handle));
    ASSERT_TRUE(eventually(
        [&] {
            auto panel = body_text();
            return panel.find("Clipboard history is unavailable right now.") != std::string::npos;
        },
        30s))
        << body_text();
    EXPECT_EQ(body_text().find("Unlock"), std::string::npos) << body_text();
    EXPECT_TRUE(driver.screenshot(artifacts_dir() / "daemon-killed-quick-panel.png"));
    press_chord({XK_Escape});
    ASSERT_TRUE(eventually([&] { return !panel_viewable(); }, 20s));

    // One Retry.
    ASSERT_TRUE(driver.switch_to_window(main_handle));
    ASSERT_TRUE(shell_->click("Retry"));
    ASSERT_TRUE(eventually([&] { return top_card().find(text) != std::string::npos; }, 60s))
        << body_text();
    EXPECT_TRUE(driver.screenshot(artifacts_dir() / "daemon-back-after-one-retry.png"));

    // Portuguese, as the settings page stores and announces it.
    auto saved = shell_->page(
        "window.__zqDaemon('PUT', '/settings', {general: {language: 'pt-BR'}}).then(async (r) => {"
        " const all = await window.__zqDaemon('GET', '/settings');"
        " await window.__ZQ_IPC__.postMessage(JSON.stringify({cmd: 'plugin:event|emit', label: "
        "'main',"
        "   args: {event: 'settings://changed', payload: {settingJson: "
        "JSON.stringify(all.body.data),"
        "   timestamp: Date.now()}}}));"
        " return r; })");
    ASSERT_EQ(saved.at("ok").at("status"), 200) << json::serialize(saved);
    press_chord({XK_Control_L, XK_Alt_L, XK_v});
    ASSERT_TRUE(eventually([&] { return panel_viewable(); }, 20s));
    ASSERT_TRUE(driver.switch_to_window(panel_handle));
    ASSERT_TRUE(eventually(
        [&] {
            auto panel = body_text();
            return panel.find("Todos") != std::string::npos &&
                   panel.find(text) != std::string::npos;
        },
        30s))
        << body_text();
    EXPECT_TRUE(driver.screenshot(artifacts_dir() / "quick-panel-after-language-change.png"));
    press_chord({XK_Escape});
    ASSERT_TRUE(driver.switch_to_window(main_handle));
}

// The quick panel on the default state shows the recorded copy (not "Unlock"), and Enter pastes
// it into the application that had the focus.
TEST(LocalDaemonQuickPanel, EnterPastesWhatAGtkApplicationCopied) {
    if (!fs::exists(copy_source())) GTEST_SKIP() << "the copy source is not built";
    PanelRig rig;
    auto why = rig.start({}, std::nullopt, kLocalDaemon, /*script_state=*/false);
    if (why.find("not installed") != std::string::npos ||
        why.find("not built") != std::string::npos)
        GTEST_SKIP() << why;
    ASSERT_EQ(why, "");

    const std::string text = "Paste me from the panel";
    Copy copy(rig.home(), rig.display(), {"text", text});
    ASSERT_TRUE(copy.copied());
    ASSERT_TRUE(eventually(
        [&] {
            auto entries = rig.control_get("data/clipboard.entries");
            return entries && entries->find(text) != std::string::npos;
        },
        20s));

    rig.toggle();
    ASSERT_TRUE(eventually([&] { return rig.panel_viewable(); }, 20s)) << rig.output();
    ASSERT_TRUE(eventually([&] { return rig.panel_width() >= 700; }, 20s))
        << "the panel never showed its rows";
    rig.press({XK_Return});
    EXPECT_TRUE(eventually([&] { return rig.target_text() == text; }, 20s))
        << "target text: " << rig.target_text() << "\n"
        << rig.output();
}

}  // namespace
