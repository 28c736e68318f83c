// The real program with its stand-in daemon under a private X server, its settings page driven
// through WebDriver and its keys typed by XTest: a toggle binding recorded in Settings moves the
// system-wide grab, and a binding another X client holds is refused with the old one kept.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <initializer_list>

#include "session.hpp"
#include "shell_page.hpp"

// clang-format off
#include <X11/Xlib.h>  // last: Xlib defines None, Status and Bool
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

namespace {

using namespace zq_e2e;
namespace json = boost::json;

// The button's name is "Edit", the row's label, then the keys it shows.
constexpr const char* kToggleButton = "button[aria-label^='Edit Toggle quick panel']";
constexpr const char* kRecorderField = "[data-testid=key-recorder-field]";

class QuickPanelSettingsProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto why = ShellPage::missing(); !why.empty()) GTEST_SKIP() << why;
        x_ = std::make_unique<Xvfb>();
        ASSERT_TRUE(x_->ok());
        client_ = std::make_unique<XClient>(x_->display());
        ASSERT_TRUE(client_->ok());
        keys_ = XOpenDisplay(x_->display().c_str());
        ASSERT_TRUE(keys_);
        std::string error;
        shell_ = ShellPage::launch(home_, x_->display(), error);
        ASSERT_TRUE(shell_) << error;
    }
    void TearDown() override {
        if (shell_) shell_->quit();
        if (other_) XCloseDisplay(other_);
        if (keys_) XCloseDisplay(keys_);
    }

    json::value toggle_binding() {
        auto settings = shell_->daemon("GET", "/settings");
        const auto* map =
            settings.at("body").at("data").as_object().if_contains("keyboardShortcuts");
        if (!map || !map->is_object()) return nullptr;
        const auto* value = map->as_object().if_contains("global.toggleQuickPanel");
        return value ? *value : json::value(nullptr);
    }
    std::string text(const std::string& selector) {
        auto value = shell_->driver().execute("const e = document.querySelector(" +
                                              json::serialize(json::value(selector)) +
                                              "); return e ? e.textContent : null;");
        return value && value->is_string() ? std::string(value->as_string()) : std::string();
    }

    // The main window holds the X input focus, so XTest keys reach its page.
    bool focus_main_window() {
        auto main = client_->find("Morvessa");
        if (!main || !main->viewable) return false;
        XSetInputFocus(keys_, main->id, RevertToParent, CurrentTime);
        XSync(keys_, False);
        return true;
    }
    void chord(std::initializer_list<KeySym> keys) {
        std::vector<KeyCode> codes;
        for (KeySym k : keys) codes.push_back(XKeysymToKeycode(keys_, k));
        for (auto code : codes) XTestFakeKeyEvent(keys_, code, True, 0);
        // Released in the reverse order of the presses, the way fingers leave a chord.
        for (std::size_t i = codes.size(); i-- > 0;) XTestFakeKeyEvent(keys_, codes[i], False, 0);
        XSync(keys_, False);
    }
    bool panel_viewable() {
        auto w = client_->find("Quick Panel");
        return w && w->viewable;
    }
    // Opens the recorder of the toggle row with the page focused for real keys.
    void open_toggle_recorder() {
        ASSERT_TRUE(focus_main_window());
        ASSERT_TRUE(eventually(
            [&] {
                return shell_->truthy(std::string("const b = document.querySelector(\"") +
                                      kToggleButton +
                                      "\"); if (!b) return false; b.click(); return true;");
            },
            10s));
        ASSERT_TRUE(eventually(
            [&] {
                return shell_->truthy(
                    "return document.activeElement?.dataset?.testid === "
                    "'key-recorder-field';");
            },
            10s));
    }
    std::string log_text() {
        std::string all;
        for (const auto& line : home_.log_lines()) all += line + "\n";
        return all;
    }

    Home home_;
    std::unique_ptr<Xvfb> x_;
    std::unique_ptr<XClient> client_;
    std::unique_ptr<ShellPage> shell_;
    Display* keys_ = nullptr;
    Display* other_ = nullptr;
};

TEST_F(QuickPanelSettingsProgram, ARecordedBindingTogglesThePanelAndAGrabbedOneIsRefused) {
    ASSERT_TRUE(eventually([&] { return home_.logged("Quick panel window pre-created"); }, 30s));
    auto saved =
        shell_->page("window.__zqDaemon('PUT', '/settings', {general: {language: 'en-US'}})");
    ASSERT_EQ(saved.at("ok").at("status"), 200) << json::serialize(saved);
    ASSERT_TRUE(shell_->reload("localStorage.setItem('morvessa.language', 'en-US');"));
    // A click that lands while the page still settles its first route is lost: click again.
    ASSERT_TRUE(eventually(
        [&] { return shell_->click("Settings", 2s) && shell_->click("Shortcuts", 2s); }, 30s))
        << shell_->text();
    ASSERT_TRUE(eventually([&] { return !text(kToggleButton).empty(); }, 20s));

    // Super reaches the page as Meta: the recorder shows it as Linux names it.
    open_toggle_recorder();
    chord({XK_Super_L, XK_k});
    EXPECT_TRUE(eventually([&] { return text(kRecorderField) == "Super+K"; }, 10s))
        << "the recorder shows: " << text(kRecorderField);
    ASSERT_TRUE(shell_->click("Re-record"));

    chord({XK_Control_L, XK_Alt_L, XK_b});
    ASSERT_TRUE(eventually([&] { return text(kRecorderField) == "Ctrl+Alt+B"; }, 10s))
        << text(kRecorderField);
    shell_->driver().screenshot(artifacts_dir() / "shell-settings-shortcuts-recording.png");
    ASSERT_TRUE(shell_->click("Save"));
    ASSERT_TRUE(eventually([&] { return toggle_binding() == "ctrl+alt+b"; }, 15s))
        << json::serialize(toggle_binding());
    EXPECT_EQ(text(kToggleButton), "Ctrl+Alt+B");

    chord({XK_Control_L, XK_Alt_L, XK_b});
    ASSERT_TRUE(eventually([&] { return panel_viewable(); }, 20s)) << log_text();
    chord({XK_Control_L, XK_Alt_L, XK_b});
    ASSERT_TRUE(eventually([&] { return !panel_viewable(); }, 20s));

    // Another X client takes Ctrl+Alt+N once it is recorded (a grabbed key never reaches the
    // page): the shell cannot grab it and keeps Ctrl+Alt+B.
    open_toggle_recorder();
    chord({XK_Control_L, XK_Alt_L, XK_n});
    ASSERT_TRUE(eventually([&] { return text(kRecorderField) == "Ctrl+Alt+N"; }, 10s))
        << text(kRecorderField);
    other_ = XOpenDisplay(x_->display().c_str());
    ASSERT_TRUE(other_);
    XGrabKey(other_, XKeysymToKeycode(other_, XK_n), ControlMask | Mod1Mask,
             DefaultRootWindow(other_), True, GrabModeAsync, GrabModeAsync);
    XSync(other_, False);
    ASSERT_TRUE(shell_->click("Save"));
    ASSERT_TRUE(eventually([&] { return home_.logged("Failed to register global shortcut"); }, 15s))
        << log_text();
    EXPECT_TRUE(eventually([&] { return text(kRecorderField).empty(); }, 10s));
    EXPECT_TRUE(eventually([&] { return text(kToggleButton) == "Ctrl+Alt+B"; }, 10s))
        << text(kToggleButton);
    EXPECT_EQ(toggle_binding(), "ctrl+alt+b");
    shell_->driver().screenshot(artifacts_dir() / "shell-settings-shortcuts-refused.png");

    chord({XK_Control_L, XK_Alt_L, XK_b});
    EXPECT_TRUE(eventually([&] { return panel_viewable(); }, 20s)) << "the old binding still works";
}

}  // namespace
