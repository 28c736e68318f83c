// Keyboard focus as the real shell draws it (WebKitGTK, plain Xvfb), read back from the X server:
// Tab pressed on the X server brings the focus onto a button, a title-bar button, a switch, an
// input, a select and a tab, and the arrow keys move it through a select's items. For each, the
// pixels that change at 3:1 or more between the control at rest and the control focused cover at
// least 90 % of a 2 px band along its edge (the rest is left to the antialiasing of round corners),
// in the light and the dark theme.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "picture.hpp"
#include "session.hpp"
#include "shell_fixtures.hpp"
#include "shell_page.hpp"
#include "stand_in.hpp"
#include "x_keyboard.hpp"  // last: Xlib defines None, Status and Bool

using namespace zq_e2e;
namespace json = boost::json;

namespace {

// Pixels around the control that count: a ring drawn just outside it belongs to it.
constexpr int kMargin = 6;
constexpr double kShare = 0.9;
// The control being measured carries this attribute, so every script finds the same element.
constexpr const char* kTarget = "[data-zq-focus-target]";

double channel(std::uint32_t c) {
    const double v = static_cast<double>(c & 0xff) / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double luminance(std::uint32_t rgb) {
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

// The area of a 2 px band along the inside of the box's edge.
int band_area(const Box& box) {
    const int w = box.right - box.left;
    const int h = box.bottom - box.top;
    return w * h - std::max(0, w - 4) * std::max(0, h - 4);
}

// Pixels of the box grown by the margin that differ at 3:1 or more between the two pictures.
int strong_changes(const Picture& a, const Picture& b, const Box& box) {
    int count = 0;
    for (int y = box.top - kMargin; y < box.bottom + kMargin; ++y)
        for (int x = box.left - kMargin; x < box.right + kMargin; ++x) {
            if (!a.contains(x, y) || !b.contains(x, y)) continue;
            const double l1 = luminance(a.at(x, y));
            const double l2 = luminance(b.at(x, y));
            if ((std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05) >= 3.0) ++count;
        }
    return count;
}

class FocusIndicatorE2E : public ShellPageFixture<::testing::TestWithParam<const char*>> {
  protected:
    void SetUp() override {
        ShellPageFixture::SetUp();
        if (!set_up_done()) return;
        client = std::make_unique<XClient>(x->display());
        ASSERT_TRUE(client->ok());
        keys = std::make_unique<XKeyboard>(x->display());
        ASSERT_TRUE(keys->ok());
    }

    bool truthy(const std::string& script) { return shell->truthy(script); }
    bool settled() { return shell->settled(); }
    std::optional<WindowInfo> main_window() { return client->shown("Morvessa"); }
    bool focus_window() {
        auto w = main_window();
        if (!w) return false;
        keys->focus(w->id);
        return true;
    }
    void press(KeySym key, bool shift = false) { keys->press(key, shift); }
    // Marks the element `expression` finds (once there is one) as the one to measure.
    bool mark_found(const std::string& expression) {
        return eventually(
            [&] {
                return truthy(
                    "document.querySelectorAll('[data-zq-focus-target]').forEach((e) => "
                    "e.removeAttribute('data-zq-focus-target'));"
                    "const e = " +
                    expression +
                    ";"
                    "if (!e) return false; e.setAttribute('data-zq-focus-target', ''); return "
                    "true;");
            },
            20s);
    }
    bool mark(const std::string& selector) {
        return mark_found("document.querySelector(" + json::serialize(json::value(selector)) + ")");
    }
    std::optional<Box> target_box() { return shell->box_of(kTarget); }
    bool target_focused() {
        return eventually(
            [&] {
                return truthy(std::string("return document.activeElement === "
                                          "document.querySelector('") +
                              kTarget + "');");
            },
            10s);
    }
    Picture picture() { return grab_shown(*client, x->display(), "Morvessa"); }

    // Pictures the marked control after `rest` and after `show`, and records the changed pixels
    // against the band it needs.
    void measure(const std::string& name, const std::function<void()>& rest,
                 const std::function<void()>& show) {
        rest();
        ASSERT_TRUE(settled());
        auto box = target_box();
        ASSERT_TRUE(box) << name;
        const auto before = picture();
        show();
        ASSERT_TRUE(target_focused()) << name << ": the focus is not on it";
        ASSERT_TRUE(settled());
        const auto after = picture();
        ASSERT_GT(after.width, 0);
        const int changed = strong_changes(before, after, *box);
        const int needed = band_area(*box);
        std::cout << "focus indicator in the shell, " << GetParam() << ": " << name << ": "
                  << changed << " px at 3:1 or more (needs " << needed << ")\n";
        if (changed < static_cast<int>(std::ceil(needed * kShare))) {
            keep(before, "shell-focus-" + std::string(GetParam()) + "-" + name + "-rest");
            keep(after, "shell-focus-" + std::string(GetParam()) + "-" + name + "-focused");
        }
        EXPECT_GE(changed, static_cast<int>(std::ceil(needed * kShare)))
            << name << " in the " << GetParam() << " theme";
    }
    // Nothing focused at rest; then the control is reached with the keyboard: Shift+Tab leaves it
    // for the control before it, Tab comes back (or Tab leaves and Shift+Tab comes back, for a
    // control that is the first stop of a dialog's trap).
    void measure_tab(const std::string& name, bool leave_forward = false) {
        measure(
            name, [&] { truthy("document.activeElement?.blur(); return true;"); },
            [&] {
                ASSERT_TRUE(truthy(std::string("document.querySelector('") + kTarget +
                                   "').focus(); return true;"));
                ASSERT_TRUE(target_focused());
                press(XK_Tab, !leave_forward);
                ASSERT_TRUE(eventually(
                    [&] {
                        return truthy(std::string("return document.activeElement !== "
                                                  "document.querySelector('") +
                                      kTarget + "');");
                    },
                    10s));
                press(XK_Tab, leave_forward);
            });
    }

    std::unique_ptr<XClient> client;
    std::unique_ptr<XKeyboard> keys;
};

}  // namespace

TEST_P(FocusIndicatorE2E, EachControlTypeShowsWhereTheKeyboardFocusIs) {
    const std::string theme = GetParam();
    ASSERT_TRUE(daemon->seed_ready());
    ASSERT_TRUE(daemon->allow_automatic_unlock());
    const auto now = now_ms();
    for (int i = 0; i < 3; ++i) {
        json::object record{{"id", "note-" + std::to_string(i)},
                            {"kind", "text"},
                            {"text", "meeting notes " + std::to_string(i)},
                            {"activeTime", now - (3 - i) * std::int64_t{60'000}}};
        ASSERT_TRUE(daemon->control("/__control/clipboard/capture", json::serialize(record)));
    }
    std::string error;
    shell = ShellPage::launch(home, x->display(), error);
    ASSERT_TRUE(shell) << error;
    shell->page("window.__zqDaemon('PUT', '/settings', {general: {language: 'en-US', theme: '" +
                theme + "'}})");
    ASSERT_TRUE(shell->reload("localStorage.setItem('morvessa.language', 'en-US');"));
    ASSERT_TRUE(eventually(
        [&] {
            return truthy("return document.documentElement.classList.contains('" + theme +
                          "') && document.querySelectorAll('[data-testid=\"history-card\"]')"
                          ".length >= 3;");
        },
        40s))
        << shell->text();
    ASSERT_TRUE(focus_window());

    ASSERT_TRUE(mark("button[aria-label=\"Minimize\"]"));
    measure_tab("title-bar-button");

    // The delete confirmation's Cancel: the shared button.
    ASSERT_TRUE(
        truthy("document.querySelector('[data-testid=\"clipboard-action-bar\"] "
               "button[data-action=\"delete\"]').click(); return true;"));
    ASSERT_TRUE(
        mark_found("[...document.querySelectorAll('[role=\"alertdialog\"] button')]"
                   ".find((b) => b.textContent.trim().startsWith('Cancel'))"));
    measure_tab("button");
    press(XK_Escape);
    ASSERT_TRUE(eventually(
        [&] { return truthy("return !document.querySelector('[role=\"alertdialog\"]');"); }, 10s));

    ASSERT_TRUE(shell->click("Devices"));
    ASSERT_TRUE(shell->click("Connect phone", 20s));
    ASSERT_TRUE(mark("[role=\"dialog\"] [role=\"tab\"][aria-selected=\"true\"]"));
    measure_tab("tab", true);
    press(XK_Escape);
    ASSERT_TRUE(eventually(
        [&] { return truthy("return !document.querySelector('[role=\"dialog\"]');"); }, 10s));

    ASSERT_TRUE(shell->click("Settings"));
    const std::string general = R"([data-testid="settings-section"][data-section="general"] )";
    ASSERT_TRUE(mark(general + "[role=\"switch\"]"));
    measure_tab("switch");
    ASSERT_TRUE(mark(general + "input:not([type=\"checkbox\"]):not([type=\"hidden\"])"));
    measure_tab("input");
    ASSERT_TRUE(mark(general + "[role=\"combobox\"]"));
    measure_tab("select");

    // The select opened from the keyboard; its second item at rest while the first is
    // highlighted, then highlighted with the arrow key.
    press(XK_Return);
    ASSERT_TRUE(eventually(
        [&] { return truthy("return document.querySelectorAll('[role=\"option\"]').length > 1;"); },
        10s));
    ASSERT_TRUE(mark("[role=\"option\"]:nth-child(2)"));
    measure(
        "select-item",
        [&] {
            truthy("document.querySelector('[role=\"option\"]').focus(); return true;");
            ASSERT_TRUE(eventually(
                [&] {
                    return truthy(
                        "return document.activeElement === "
                        "document.querySelector('[role=\"option\"]');");
                },
                10s));
        },
        [&] { press(XK_Down); });
    press(XK_Escape);
}

INSTANTIATE_TEST_SUITE_P(Themes, FocusIndicatorE2E, ::testing::Values("light", "dark"),
                         [](const auto& info) { return std::string(info.param); });
