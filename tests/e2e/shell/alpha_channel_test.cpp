// The Update Channel's switch to Alpha from the keyboard in the real shell (WebKitGTK under plain
// Xvfb), every key sent to the X server: Enter or Space on "Alpha" in the select's list opens the
// confirmation, which stays open with the focus on its Cancel; Escape or Cancel closes it and gives
// the focus back to the select with nothing saved; Tab, then Enter on Switch, saves alpha. Open or
// closed is judged once the dialogs have stopped moving.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <chrono>
#include <memory>
#include <string>

#include "session.hpp"
#include "shell_fixtures.hpp"
#include "shell_page.hpp"
#include "stand_in.hpp"
#include "x_keyboard.hpp"  // last: Xlib defines None, Status and Bool

using namespace zq_e2e;
namespace json = boost::json;

namespace {

constexpr const char* kSelect = R"([role="combobox"][aria-label="Update Channel"])";

class AlphaChannelE2E : public ShellPageTest {
  protected:
    void SetUp() override {
        ShellPageTest::SetUp();
        if (!set_up_done()) return;
        client = std::make_unique<XClient>(x->display());
        ASSERT_TRUE(client->ok());
        keys = std::make_unique<XKeyboard>(x->display());
        ASSERT_TRUE(keys->ok());
    }

    bool truthy(const std::string& script) { return shell->truthy(script); }
    bool soon(const std::string& script) {
        return eventually([&] { return truthy(script); }, 20s);
    }

    bool focus_window() {
        auto w = client->shown("Morvessa");
        if (!w) return false;
        keys->focus(w->id);
        return true;
    }
    void press(KeySym key) { keys->press(key); }

    // Once the dialogs and their backdrops have not moved for four frames in a row: an opening or
    // closing animation under way has ended.
    bool dialogs_still() {
        auto still = shell->driver().execute_async(R"JS(
            const done = arguments[0];
            let quiet = 0, frames = 0;
            const observer = new MutationObserver(() => { quiet = 0; });
            const watch = () => document.querySelectorAll('.zq-modal-layer').forEach((layer) =>
              observer.observe(layer, {subtree: true, attributes: true, attributeFilter: ['style', 'data-state']}));
            const tick = () => requestAnimationFrame(() => {
              frames += 1;
              watch();
              if (++quiet >= 4) { observer.disconnect(); done(true); }
              else if (frames > 1200) { observer.disconnect(); done(false); }
              else tick();
            });
            watch();
            tick();
        )JS");
        return still && still->is_bool() && still->as_bool();
    }
    bool confirmation_open() {
        return truthy(
            "const d = document.querySelector('[role=\"alertdialog\"]');"
            "return !!d && d.isConnected && d.getAttribute('data-state') === 'open';");
    }
    bool confirmation_gone() {
        return truthy("return !document.querySelector('[role=\"alertdialog\"]');");
    }
    bool focus_on_cancel() {
        return truthy(
            "const a = document.activeElement;"
            "return !!a && a.hasAttribute('data-dialog-cancel') && "
            "!!a.closest('[role=\"alertdialog\"]');");
    }
    bool focus_on_select() {
        return truthy(std::string("return document.activeElement === document.querySelector('") +
                      kSelect + "');");
    }
    std::string where() {
        auto v = shell->driver().execute(
            "const a = document.activeElement;"
            "return a ? a.tagName + ' ' + (a.getAttribute('role') || '') + ' ' + "
            "(a.getAttribute('aria-label') || a.textContent.trim().slice(0, 40)) : 'nothing';");
        return v && v->is_string() ? std::string(v->as_string()) : "?";
    }
    json::value channel() {
        return shell->daemon("GET", "/settings")
            .at("body")
            .at("data")
            .at("general")
            .at("updateChannel");
    }

    // From the select, focused: its list opened with Enter, "Alpha" (the last entry) reached with
    // End and chosen with `key`; the confirmation that opens is judged once it has come to rest.
    void choose_alpha(KeySym key, const std::string& what) {
        ASSERT_TRUE(focus_on_select()) << what << ": the focus is on " << where();
        press(XK_Return);
        ASSERT_TRUE(soon("return document.querySelectorAll('[role=\"option\"]').length === 3;"))
            << what << ": the list did not open";
        press(XK_End);
        ASSERT_TRUE(
            soon("const a = document.activeElement;"
                 "return a?.getAttribute('role') === 'option' && a.textContent === 'Alpha';"))
            << what << ": the focus is on " << where();
        press(key);
        ASSERT_TRUE(eventually([&] { return !confirmation_gone(); }, 20s))
            << what << ": no confirmation; the focus is on " << where();
        ASSERT_TRUE(dialogs_still());
        EXPECT_TRUE(confirmation_open()) << what << ": the confirmation closed again";
        EXPECT_TRUE(eventually([&] { return focus_on_cancel(); }, 10s))
            << what << ": the focus is on " << where();
    }
    void closed_back_on_select(const std::string& what) {
        ASSERT_TRUE(eventually([&] { return confirmation_gone(); }, 20s))
            << what << ": the confirmation stayed";
        ASSERT_TRUE(dialogs_still());
        EXPECT_TRUE(eventually([&] { return focus_on_select(); }, 10s))
            << what << ": the focus is on " << where();
    }

    std::unique_ptr<XClient> client;
    std::unique_ptr<XKeyboard> keys;
};

}  // namespace

TEST_F(AlphaChannelE2E, AlphaChosenWithEnterOrSpaceIsAskedAboutAndSavedOnlyBySwitch) {
    ASSERT_TRUE(daemon->seed_ready());
    ASSERT_TRUE(daemon->allow_automatic_unlock());
    std::string error;
    shell = ShellPage::launch(home, x->display(), error);
    ASSERT_TRUE(shell) << error;
    shell->page("window.__zqDaemon('PUT', '/settings', {general: {language: 'en-US'}})");
    ASSERT_TRUE(shell->reload("localStorage.setItem('morvessa.language', 'en-US');"));
    ASSERT_TRUE(shell->click("Settings"));
    ASSERT_TRUE(shell->click("About"));
    ASSERT_TRUE(soon(std::string("const s = document.querySelector('") + kSelect +
                     "'); return !!s && !s.disabled && s.textContent === 'Auto-detect';"))
        << shell->text();
    ASSERT_TRUE(focus_window());
    ASSERT_TRUE(
        truthy(std::string("document.querySelector('") + kSelect + "').focus(); return true;"));
    ASSERT_TRUE(eventually([&] { return focus_on_select(); }, 10s)) << where();

    choose_alpha(XK_Return, "Alpha chosen with Enter");
    press(XK_Escape);
    closed_back_on_select("closed with Escape");

    choose_alpha(XK_space, "Alpha chosen with Space");
    press(XK_Return);
    closed_back_on_select("closed with Enter on Cancel");
    EXPECT_TRUE(truthy(std::string("return document.querySelector('") + kSelect +
                       "').textContent === 'Auto-detect';"));
    EXPECT_TRUE(channel().is_null()) << json::serialize(channel());

    choose_alpha(XK_Return, "Alpha chosen again");
    press(XK_Tab);
    ASSERT_TRUE(eventually(
        [&] {
            return truthy(
                "const a = document.activeElement;"
                "return !!a?.closest('[role=\"alertdialog\"]') && a.textContent.trim() === "
                "'Switch';");
        },
        10s))
        << "after Tab the focus is on " << where();
    press(XK_Return);
    closed_back_on_select("answered with Switch");
    EXPECT_TRUE(eventually([&] { return channel() == json::value("alpha"); }, 10s))
        << json::serialize(channel());
    EXPECT_TRUE(soon(std::string("return document.querySelector('") + kSelect +
                     "').textContent === 'Alpha';"));
}
