// The real program under a private X server: its own start-up registers Ctrl+Alt+V, the key
// toggles the hidden quick panel window, and the page's show protocol makes it visible.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "session.hpp"

// clang-format off
#include <X11/Xlib.h>  // last: Xlib defines None, Status and Bool
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

namespace {

using namespace zq_e2e;
namespace fs = std::filesystem;

class QuickPanelProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
        if (!fs::exists(bin_dir() / "morvessa")) GTEST_SKIP() << "morvessa is not built";
        x_ = std::make_unique<Xvfb>();
        ASSERT_TRUE(x_->ok());
        client_ = std::make_unique<XClient>(x_->display());
        ASSERT_TRUE(client_->ok());
        keys_ = XOpenDisplay(x_->display().c_str());
        ASSERT_TRUE(keys_);
    }
    void TearDown() override {
        if (keys_) XCloseDisplay(keys_);
    }

    void press_ctrl_alt_v() {
        const KeySym chord[] = {XK_Control_L, XK_Alt_L, XK_v};
        for (KeySym k : chord) XTestFakeKeyEvent(keys_, XKeysymToKeycode(keys_, k), True, 0);
        for (int i = 2; i >= 0; --i)
            XTestFakeKeyEvent(keys_, XKeysymToKeycode(keys_, chord[i]), False, 0);
        XSync(keys_, False);
    }
    bool panel_viewable() {
        auto w = client_->find("Quick Panel");
        return w && w->viewable;
    }
    std::string output() {
        std::ifstream in(home_.path() / "shell-output.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    Home home_;
    std::unique_ptr<Xvfb> x_;
    std::unique_ptr<XClient> client_;
    Display* keys_ = nullptr;
};

TEST_F(QuickPanelProgram, CtrlAltVTogglesThePanelWindow) {
    Process shell(bin_dir() / "morvessa", {}, home_.env(x_->display()),
                  home_.path() / "shell-output.txt");
    ASSERT_TRUE(eventually([&] { return home_.logged("Quick panel window pre-created"); }, 30s))
        << output();
    ASSERT_TRUE(home_.logged("Global shortcut registered")) << output();
    // A press before the panel's page listens is queued and applied once the page is ready.
    press_ctrl_alt_v();
    ASSERT_TRUE(eventually([&] { return panel_viewable(); }, 20s)) << output();
    EXPECT_TRUE(home_.logged("Preparing quick panel window position"));

    press_ctrl_alt_v();
    EXPECT_TRUE(eventually([&] { return !panel_viewable(); }, 20s)) << output();
}

TEST_F(QuickPanelProgram, SecondLaunchWithQuickPanelTogglesThePanel) {
    const auto env = home_.env(x_->display());
    Process shell(bin_dir() / "morvessa", {}, env, home_.path() / "shell-output.txt");
    ASSERT_TRUE(eventually([&] { return home_.logged("Quick panel window pre-created"); }, 30s))
        << output();

    Process second(bin_dir() / "morvessa", {"--quick-panel"}, env,
                   home_.path() / "second-output.txt");
    EXPECT_EQ(second.wait(20s), 0);
    ASSERT_TRUE(eventually([&] { return panel_viewable(); }, 20s)) << output();
    EXPECT_TRUE(home_.logged("Second instance requested quick panel toggle"));
}

}  // namespace
