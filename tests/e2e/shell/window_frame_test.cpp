// The main window's own title bar in the real shell: its buttons stay usable while a dialog is
// open, as a native title bar's would. The press is a real pointer press on the X server, so it
// lands wherever the page draws on top at that point.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <string>

#include "session.hpp"
#include "shell_page.hpp"

// clang-format off
#include <X11/Xlib.h>  // after our headers: Xlib defines Status and None
#include <X11/extensions/XTest.h>
// clang-format on

using namespace zq_e2e;
namespace json = boost::json;

namespace {

class WindowFrameE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto why = ShellPage::missing(); !why.empty()) GTEST_SKIP() << why;
        x = std::make_unique<Xvfb>();
        ASSERT_TRUE(x->ok());
        client = std::make_unique<XClient>(x->display());
        ASSERT_TRUE(client->ok());
        input = XOpenDisplay(x->display().c_str());
        ASSERT_NE(input, nullptr);
        std::string error;
        shell = ShellPage::launch(home, x->display(), error);
        ASSERT_TRUE(shell) << error;
    }
    void TearDown() override {
        if (input) XCloseDisplay(input);
    }

    std::optional<WindowInfo> main_window() {
        auto w = client->find("Morvessa");
        if (w && w->viewable) return w;
        return std::nullopt;
    }

    // The centre of the element `selector` in the page, in CSS pixels of the viewport.
    std::optional<std::pair<int, int>> centre_of(const std::string& selector) {
        auto value = shell->driver().execute(
            "const e = document.querySelector('" + selector +
            "'); if (!e) return null; const r = e.getBoundingClientRect(); "
            "return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];");
        if (!value || !value->is_array() || value->as_array().size() != 2) return std::nullopt;
        const auto& a = value->as_array();
        return std::pair{static_cast<int>(a[0].to_number<double>()),
                         static_cast<int>(a[1].to_number<double>())};
    }

    void press_at(int x_root, int y_root) {
        XTestFakeMotionEvent(input, -1, x_root, y_root, 0);
        XSync(input, False);
        XTestFakeButtonEvent(input, 1, True, 0);
        XTestFakeButtonEvent(input, 1, False, 0);
        XSync(input, False);
    }

    Home home;
    std::unique_ptr<Xvfb> x;
    std::unique_ptr<XClient> client;
    Display* input = nullptr;
    std::unique_ptr<ShellPage> shell;
};

}  // namespace

TEST_F(WindowFrameE2E, TheTitleBarCloseButtonClosesTheWindowWhileTheFirstStartNoticeIsOpen) {
    // As on a first start: the notice about diagnostics has not been answered yet.
    ASSERT_TRUE(
        shell->reload("localStorage.setItem('morvessa.language', 'en-US'); "
                      "localStorage.removeItem('zq-telemetry-notice-seen');"));
    ASSERT_TRUE(eventually(
        [&] { return shell->truthy("return !!document.querySelector('[role=\"alertdialog\"]');"); },
        30s))
        << shell->text();
    const std::string close_button = "button[aria-label=\"Close\"]";
    // The backdrop fades in; once it is fully there, it is what would take a press on the bar.
    ASSERT_TRUE(eventually(
        [&] {
            return shell->truthy(
                "return document.getAnimations().length === 0 && "
                "!!document.querySelector('" +
                close_button + "');");
        },
        10s));
    shell->driver().screenshot(artifacts_dir() / "shell-first-start-notice-title-bar.png");

    auto centre = centre_of(close_button);
    ASSERT_TRUE(centre);
    EXPECT_TRUE(shell->truthy("return document.elementFromPoint(" + std::to_string(centre->first) +
                              ", " + std::to_string(centre->second) + ")?.closest('" +
                              close_button + "') !== null;"))
        << "something is drawn over the close button";

    auto window = main_window();
    ASSERT_TRUE(window);
    press_at(window->x + centre->first, window->y + centre->second);
    EXPECT_TRUE(eventually([&] { return !main_window().has_value(); }, 20s))
        << "the window is still open";
}
