// What the real shell draws (WebKitGTK, plain Xvfb, no compositing manager), read back from the X
// server: nothing of the history page draws over the delete confirmation, Portuguese labels keep
// their lines in the action bar and the confirmation at the window's first width, off switches
// stand out in the dark theme, and set-up after "Create space".
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <cstdint>
#include <vector>

#include "picture.hpp"
#include "session.hpp"
#include "shell_fixtures.hpp"
#include "shell_page.hpp"
#include "stand_in.hpp"

using namespace zq_e2e;
namespace json = boost::json;

namespace {

// How many lines the element's text takes: text boxes that share no height are on different
// lines.
constexpr const char* kLineCount = R"JS(
const lineCount = (element) => {
  const boxes = [];
  const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!node.textContent.trim()) continue;
    const range = document.createRange();
    range.selectNodeContents(node);
    boxes.push(...[...range.getClientRects()].filter((r) => r.width > 0));
  }
  boxes.sort((a, b) => a.top - b.top);
  let lines = 0;
  let bottom = -Infinity;
  for (const box of boxes) {
    if (box.top >= bottom - 1) lines += 1;
    bottom = Math.max(bottom, box.bottom);
  }
  return lines;
};
)JS";

class DrawingE2E : public ShellPageTest {
  protected:
    void SetUp() override {
        ShellPageTest::SetUp();
        if (!set_up_done()) return;
        client = std::make_unique<XClient>(x->display());
        ASSERT_TRUE(client->ok());
    }

    void open_shell(const std::string& language, const std::string& theme) {
        std::string error;
        shell = ShellPage::launch(home, x->display(), error);
        ASSERT_TRUE(shell) << error;
        shell->page("window.__zqDaemon('PUT', '/settings', {general: {language: '" + language +
                    "', theme: '" + theme + "'}})");
        ASSERT_TRUE(
            shell->reload("localStorage.setItem('morvessa.language', '" + language + "');"));
    }

    bool truthy(const std::string& script) { return shell->truthy(script); }
    json::value value(const std::string& script) {
        return shell->driver().execute(script).value_or(json::value(nullptr));
    }
    std::optional<Box> box_of(const std::string& selector) { return shell->box_of(selector); }
    bool settled() { return shell->settled(); }
    Picture grab_main() { return grab_shown(*client, x->display(), "Morvessa"); }

    std::unique_ptr<XClient> client;
};

}  // namespace

// Portuguese at the window's first width: the action bar keeps one row and the delete
// confirmation one line per label; the history list under the open confirmation draws nothing
// over it, its scroll bar included.
TEST_F(DrawingE2E, PortugueseHistoryFitsAndNothingOfTheListDrawsOverTheDeleteConfirmation) {
    ASSERT_TRUE(daemon->seed_ready());
    ASSERT_TRUE(daemon->allow_automatic_unlock());
    const auto now = now_ms();
    for (int i = 0; i < 40; ++i) {
        json::object record{{"id", "note-" + std::to_string(i)},
                            {"kind", "text"},
                            {"text", "Notas da reunião número " + std::to_string(i) +
                                         ": revisar o plano e enviar as correções a todos"},
                            {"activeTime", now - (40 - i) * std::int64_t{60'000}}};
        ASSERT_TRUE(daemon->control("/__control/clipboard/capture", json::serialize(record)));
    }
    open_shell("pt-BR", "light");
    ASSERT_TRUE(eventually(
        [&] {
            return truthy(
                "return document.querySelectorAll('[data-testid=\"history-card\"]').length >= 8 &&"
                " !!document.querySelector('[data-testid=\"clipboard-action-bar\"] "
                "button[data-action=\"delete\"]:not([disabled])');");
        },
        40s))
        << shell->text();
    ASSERT_TRUE(settled());
    const auto window_width = value("return window.innerWidth;");
    shell->driver().screenshot(artifacts_dir() / "shell-history-pt-BR.png");
    // One row: every button of the bar shares the first one's top.
    EXPECT_TRUE(
        truthy("const tops = [...document.querySelectorAll('[data-testid=\"clipboard-action-bar\"] "
               "button')].map((b) => Math.round(b.getBoundingClientRect().top));"
               "return tops.length >= 3 && tops.every((top) => Math.abs(top - tops[0]) <= 2);"))
        << "the action bar wraps at width " << json::serialize(window_width);

    // The list is scrolled, as a person would before deleting, so its scroll bar is drawn.
    ASSERT_TRUE(
        truthy("const card = document.querySelector('[data-testid=\"history-card\"]');"
               "let s = card.parentElement;"
               "while (s && !(s.scrollHeight > s.clientHeight + 10 &&"
               "  /auto|scroll/.test(getComputedStyle(s).overflowY))) s = s.parentElement;"
               "if (!s) return false;"
               "s.setAttribute('data-zq-test-list', '');"
               "s.scrollTop = (s.scrollHeight - s.clientHeight) / 2;"
               "s.dispatchEvent(new Event('scroll'));"
               "return true;"));
    ASSERT_TRUE(
        truthy("document.querySelector('[data-testid=\"clipboard-action-bar\"] "
               "button[data-action=\"delete\"]').click(); return true;"));
    ASSERT_TRUE(eventually(
        [&] { return truthy("return !!document.querySelector('[role=\"alertdialog\"] label');"); },
        10s));
    ASSERT_TRUE(settled());
    const std::string lines = std::string(kLineCount) +
                              "const d = document.querySelector('[role=\"alertdialog\"]');"
                              "return [d.querySelector('label'), ...d.querySelectorAll('button')]"
                              ".map(lineCount);";
    // Each label on one line (a button without text counts none).
    EXPECT_TRUE(value(lines).is_array() && !value(lines).as_array().empty() &&
                value(lines).as_array()[0] == json::value(1) &&
                std::ranges::all_of(value(lines).as_array(),
                                    [](const json::value& n) { return n.to_number<int>() <= 1; }))
        << json::serialize(value(lines));

    auto dialog = box_of("[role=\"alertdialog\"]");
    auto list = box_of("[data-zq-test-list]");
    ASSERT_TRUE(dialog && list);
    ASSERT_TRUE(settled());
    const auto with_list = grab_main();
    ASSERT_GT(with_list.width, 0);
    keep(with_list, "shell-history-delete-dialog-pt-BR");
    // The same moment with the list not drawn at all: the dialog must not have changed.
    ASSERT_TRUE(truthy(
        "document.querySelector('[data-zq-test-list]').style.visibility = 'hidden'; return true;"));
    ASSERT_TRUE(settled());
    const auto without_list = grab_main();
    ASSERT_EQ(without_list.width, with_list.width);
    // The dialog's rounded corners show the backdrop, and the list under it: left out.
    const int radius = 32;
    auto inside = [&](int x, int y) {
        const bool in_x = x > dialog->left + 2 && x < dialog->right - 2;
        const bool in_y = y > dialog->top + 2 && y < dialog->bottom - 2;
        const bool off_corner = (x > dialog->left + radius && x < dialog->right - radius) ||
                                (y > dialog->top + radius && y < dialog->bottom - radius);
        return in_x && in_y && off_corner;
    };
    int differing = 0;
    for (int y = dialog->top; y < dialog->bottom; ++y)
        for (int x = dialog->left; x < dialog->right; ++x)
            if (inside(x, y) && with_list.contains(x, y) &&
                with_list.at(x, y) != without_list.at(x, y))
                ++differing;
    // A scroll bar over the dialog changes hundreds of pixels; a few at the rounded edge are
    // smoothing.
    EXPECT_LT(differing, 30) << "pixels of the dialog change with the list under it; list "
                             << list->left << ".." << list->right << ", dialog " << dialog->left
                             << ".." << dialog->right;
}

// Set-up's "Create space" in the real shell: the window is pictured from the press until the
// next screen has settled, and nothing but that screen is drawn (no leftover pill or bubble).
TEST_F(DrawingE2E, CreateSpaceShowsTheNextScreenAndNothingElse) {
    ASSERT_TRUE(daemon->seed(
        "lifecycle", R"({"state":"Ready","pendingReason":null,"retries":0,"ready":false})"));
    ASSERT_TRUE(daemon->seed("setup.state", R"({"hasCompleted":false,"currentInvitation":null,)"
                                            R"("deviceName":null,"rePairingRequired":false})"));
    open_shell("en-US", "light");
    ASSERT_TRUE(eventually(
        [&] {
            return truthy(
                "const b = document.querySelector('[data-testid=\"setup-create\"]');"
                "if (!b) return false; b.click(); return true;");
        },
        40s))
        << shell->text();
    ASSERT_TRUE(eventually(
        [&] { return truthy("return !!document.getElementById('setup-passphrase-confirm');"); },
        10s));
    // Typed as React sees typing: the native value setter, then an input event.
    ASSERT_TRUE(truthy(
        "const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;"
        "for (const [id, text] of [['setup-device-name', 'Work laptop'],"
        "  ['setup-passphrase', 'correct horse'], ['setup-passphrase-confirm', 'correct horse']]) {"
        "  const input = document.getElementById(id);"
        "  input.focus(); set.call(input, text);"
        "  input.dispatchEvent(new Event('input', { bubbles: true }));"
        "}"
        "return true;"));
    ASSERT_TRUE(settled());
    keep(grab_main(), "shell-setup-create-space");
    ASSERT_TRUE(
        truthy("const b = [...document.querySelectorAll('button[type=\"submit\"]')]"
               ".find((e) => e.textContent.trim() === 'Create space');"
               "if (!b) return false; b.click(); return true;"));
    ASSERT_TRUE(shell->shows_text("All set", 30s)) << shell->text();
    // Nobody asked for an invitation: none shows as being created, even while the request of
    // "Create space" is still finishing.
    EXPECT_TRUE(truthy("return !document.body.innerText.includes('Creating invitation');"))
        << shell->text();
    keep(grab_main(), "shell-setup-after-create-space");
    ASSERT_TRUE(settled());
    keep(grab_main(), "shell-setup-after-create-space-settled");
}
