// The content lock in the real shell against a locked stand-in daemon with automatic unlock off:
// the main window and the quick panel show nothing before the passphrase, and the passphrase,
// through the shell's own unlock command, opens both.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "shell_fixtures.hpp"
#include "shell_page.hpp"
#include "stand_in.hpp"

using namespace zq_e2e;
namespace fs = std::filesystem;
namespace json = boost::json;

namespace {

constexpr const char* kPassphrase = "correct horse battery";

class UnlockE2E : public ShellPageTest {
  protected:
    void SetUp() override {
        ShellPageTest::SetUp();
        if (!set_up_done()) return;
        ASSERT_TRUE(daemon->seed(
            "lifecycle", R"({"state":"Ready","pendingReason":null,"retries":0,"ready":false})"));
        ASSERT_TRUE(
            daemon->seed("encryption.state", R"({"initialized":true,"sessionReady":false})"));
        ASSERT_TRUE(
            daemon->seed("encryption.passphrase", json::serialize(json::value(kPassphrase))));
        // Neither the keyring nor the settings open it by themselves.
        ASSERT_TRUE(daemon->seed("encryption.keyringAvailable", "false"));
        ASSERT_TRUE(daemon->set_automatic_unlock(false));
        std::string error;
        shell = ShellPage::launch(home, x->display(), error);
        ASSERT_TRUE(shell) << error;
    }

    bool session_ready() {
        const auto answer = daemon->get("/__control/data/encryption.state");
        if (answer.empty()) return false;
        auto record = json::parse(answer);
        auto& state = record.as_object().contains("value") ? record.at("value") : record;
        return state.at("sessionReady") == true;
    }

    // Types into a React-controlled field as a user would: the value through the element's own
    // setter, then the input event React listens for.
    bool type_into(const std::string& label, const std::string& text) {
        return shell->truthy(
            "const f = [...document.querySelectorAll('input')].find(i => i.labels && "
            "[...i.labels].some(l => l.textContent.trim() === " +
            json::serialize(json::value(label)) +
            ") || i.getAttribute('aria-label') === " + json::serialize(json::value(label)) +
            "); if (!f) return false; Object.getOwnPropertyDescriptor("
            "HTMLInputElement.prototype, 'value').set.call(f, " +
            json::serialize(json::value(text)) +
            "); f.dispatchEvent(new Event('input', {bubbles: true})); return true;");
    }

    // Finds the quick panel's webview among the session's, remembering the main window's too, and
    // leaves the session on the panel.
    bool switch_to_panel() {
        auto& driver = shell->driver();
        std::string panel;
        for (const auto& handle : driver.window_handles()) {
            if (!driver.switch_to_window(handle)) continue;
            if (shell->truthy("return location.pathname.includes('quick-panel');"))
                panel = handle;
            else
                main_handle = handle;
        }
        return !panel.empty() && driver.switch_to_window(panel);
    }
    bool switch_to_main() { return shell->driver().switch_to_window(main_handle); }

    bool history_shown() {
        return shell->truthy("return !!document.querySelector('[data-testid=\"history-page\"]');");
    }

    std::string main_handle;
};

}  // namespace

TEST_F(UnlockE2E, TheMainWindowAsksForThePassphraseAndOpensWithIt) {
    ASSERT_TRUE(shell->shows_text("Your data is encrypted. Please unlock to continue.", 30s))
        << shell->text();
    EXPECT_FALSE(history_shown()) << "nothing of the history shows while locked";
    shell->driver().screenshot(artifacts_dir() / "shell-unlock-locked.png");

    // The quick panel, created hidden at start, shows its locked text and no entry either.
    const bool panel = fs::exists("/usr/bin/xdotool");
    if (panel) {
        const auto press = "DISPLAY=" + x->display() + " xdotool key ctrl+alt+v";
        ASSERT_EQ(system(press.c_str()), 0);
        ASSERT_TRUE(eventually([&] { return switch_to_panel(); }, 20s)) << "no quick panel view";
        EXPECT_TRUE(shell->shows_text("Unlock to access your clipboard history")) << shell->text();
        shell->driver().screenshot(artifacts_dir() / "shell-unlock-quick-panel-locked.png");
        ASSERT_TRUE(switch_to_main());
    }

    ASSERT_TRUE(shell->click("Unlock"));
    ASSERT_TRUE(shell->shows_text("Enter your space passphrase")) << shell->text();
    ASSERT_TRUE(eventually([&] { return type_into("Passphrase", "wrong horse"); }, 10s));
    ASSERT_TRUE(shell->click("Unlock"));
    ASSERT_TRUE(shell->shows_text("Wrong passphrase. Please try again.")) << shell->text();
    EXPECT_FALSE(session_ready());

    ASSERT_TRUE(type_into("Passphrase", kPassphrase));
    ASSERT_TRUE(shell->click("Unlock"));
    EXPECT_TRUE(eventually([&] { return history_shown(); }, 20s)) << shell->text();
    EXPECT_TRUE(session_ready()) << "the passphrase reached the daemon through the shell";
    if (panel) {
        ASSERT_TRUE(switch_to_panel());
        EXPECT_TRUE(eventually(
            [&] {
                return !shell->truthy(
                    "return document.body.innerText.includes('Unlock to access your clipboard "
                    "history');");
            },
            20s))
            << "the shell's grant opens the panel too: " << shell->text();
    }
}
