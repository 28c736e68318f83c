// The quick panel end to end on a private X server: a real global shortcut toggles the panel, the
// panel lands where the placement rules put it, pasting reaches the GTK application that had the
// focus, and shortcut changes keep the live binding when another client holds the new one.

#include <gtest/gtest.h>

#include <zq_desktop/shortcuts/settings_update.hpp>

// clang-format off
#include "quick_panel_harness.hpp"  // after our headers: Xlib defines Status
// clang-format on

namespace {

using namespace std::chrono_literals;
namespace qp = zq_desktop::quick_panel;
namespace sc = zq_desktop::shortcuts;

class QuickPanelX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        session_ = &zq_test::shared_xvfb(error);
        if (!error.empty()) GTEST_SKIP() << error;
        static std::string wm = zq_test::start_window_manager(*session_);
        if (wm == "openbox is not installed") GTEST_SKIP() << wm;
        ASSERT_EQ(wm, "");
        input_ = XOpenDisplay(session_->display().c_str());
        ASSERT_TRUE(input_);
        ASSERT_EQ(rig_.start(*session_), "");
        registry_ =
            std::make_unique<sc::PluginShortcutRegistry>(rig_.shortcuts, rig_.toggle_action());
        ASSERT_TRUE(registry_->register_binding("ctrl+alt+v"));
    }
    void TearDown() override {
        if (registry_) (void)registry_->unregister_binding("ctrl+alt+v");
        if (input_) XCloseDisplay(input_);
    }

    void warp(int x, int y) {
        XWarpPointer(input_, None, DefaultRootWindow(input_), 0, 0, 0, 0, x, y);
        XSync(input_, False);
    }
    // Presses Ctrl+Alt+V and runs the main thread until the toggle (and the page's finalise,
    // when it shows) has run.
    bool press_toggle(bool expect_visible) {
        int before = rig_.toggles_run;
        zq_test::press_chord(input_, {XK_Control_L, XK_Alt_L, XK_v});
        return rig_.main.run_until([&] {
            return rig_.toggles_run > before && rig_.panel->is_visible() == expect_visible &&
                   (!expect_visible || rig_.focus->foreground_window() == rig_.panel->id());
        });
    }

    zq_test::XvfbSession* session_ = nullptr;
    Display* input_ = nullptr;
    zq_test::QuickPanelRig rig_;
    std::unique_ptr<sc::PluginShortcutRegistry> registry_;
};

TEST_F(QuickPanelX11, ShortcutTogglesPanelBesideTheCursorAndPastesIntoThePreviousApp) {
    zq_test::TargetApp target;
    ASSERT_EQ(target.start(*session_, "hello from the clipboard"), "");
    ASSERT_TRUE(rig_.focus->activate(target.xid()));

    rig_.placement.set_quick_panel_position_preference(qp::QuickPanelPosition::FollowCursor);
    warp(1800, 900);
    ASSERT_TRUE(press_toggle(true));
    EXPECT_TRUE(zq_test::wait_for(input_,
                                  [&] {
                                      return rig_.panel->root_position() == std::pair{1402, 442};
                                  }))
        << rig_.panel->root_position().first << "," << rig_.panel->root_position().second;

    // The second press hides it and gives the focus back.
    ASSERT_TRUE(press_toggle(false));
    EXPECT_EQ(rig_.focus->foreground_window(), target.xid());

    // Near the top-left corner, centred mode: the middle of the monitor.
    rig_.placement.set_quick_panel_position_preference(qp::QuickPanelPosition::Center);
    warp(3, 3);
    ASSERT_TRUE(press_toggle(true));
    EXPECT_TRUE(zq_test::wait_for(input_, [&] {
        return rig_.panel->root_position() == std::pair{764, 314};
    }));

    auto env = rig_.keystrokes();
    ASSERT_TRUE(qp::send_paste_keystrokes(env));
    EXPECT_TRUE(target.wait_text("hello from the clipboard")) << target.text();
    EXPECT_FALSE(rig_.panel->is_visible());
    EXPECT_EQ(rig_.focus->foreground_window(), target.xid());

    auto again = rig_.tracker.restore_previous_foreground_window(*rig_.focus);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "No previous foreground window captured");
}

TEST_F(QuickPanelX11, TypingFilePathsReachesThePreviousApp) {
    zq_test::TargetApp target;
    ASSERT_EQ(target.start(*session_, ""), "");
    ASSERT_TRUE(rig_.focus->activate(target.xid()));
    ASSERT_TRUE(press_toggle(true));
    auto env = rig_.keystrokes();
    ASSERT_TRUE(qp::type_text_into_previous_app(env, {"/tmp/Report \xC3\xA9t\xC3\xA9.txt"}));
    EXPECT_TRUE(target.wait_text("/tmp/Report \xC3\xA9t\xC3\xA9.txt")) << target.text();
}

// The daemon's settings for these tests: in memory, saving can be made to fail.
struct MemoryStore : sc::ShortcutSettingsStore {
    sc::ShortcutSettings settings;
    bool fail_save = false;
    int saves = 0;
    zq::Result<sc::ShortcutSettings, std::string> fetch() override { return settings; }
    zq::Result<zq::Unit, std::string> save_keyboard_shortcuts(const sc::ShortcutPatch&) override {
        if (fail_save) return zq::fail(std::string("daemon unreachable"));
        ++saves;
        return zq::ok();
    }
    zq::Result<zq::Unit, std::string> save_quick_panel_enabled(bool) override { return zq::ok(); }
    zq::Result<zq::Unit, std::string> save_double_tap_modifier(sc::DoubleTapModifier) override {
        return zq::ok();
    }
    zq::Result<zq::Unit, std::string> save_quick_panel_position(qp::QuickPanelPosition) override {
        return zq::ok();
    }
};

TEST_F(QuickPanelX11, TakenShortcutIsAConflictAndFailedSaveKeepsTheOldBinding) {
    registry_.reset();  // the command below owns the registration from here on
    MemoryStore store;
    store.settings.quick_panel_enabled = true;
    sc::CurrentShortcuts current({"ctrl+alt+v"});
    sc::ShortcutCommandContext context{
        store, current,
        [](sc::MainThreadWork work)
            -> zq::Result<zq::Result<zq::Unit, std::string>, sc::MainThreadError> {
            return work();
        },
        [this] {
            return std::make_unique<sc::PluginShortcutRegistry>(rig_.shortcuts,
                                                                rig_.toggle_action());
        }};

    // Another X client holds Alt+Z.
    auto other = zq_platform::open_x11_global_shortcuts(session_->display().c_str());
    ASSERT_TRUE(other);
    ASSERT_TRUE((*other)->register_shortcut("alt+z", [](zq_platform::ShortcutState) {}));

    sc::ShortcutPatch patch{{"global.toggleQuickPanel", sc::ShortcutKeyDto::single("Alt+Z")}};
    auto taken = sc::update_keyboard_shortcuts(context, patch);
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().code, sc::SettingsErrorCode::Conflict);
    EXPECT_EQ(store.saves, 0);
    EXPECT_EQ(current.current_shortcuts(), (std::vector<std::string>{"ctrl+alt+v"}));
    ASSERT_TRUE(press_toggle(true));  // the old binding is live
    ASSERT_TRUE(press_toggle(false));

    store.fail_save = true;
    sc::ShortcutPatch free_binding{
        {"global.toggleQuickPanel", sc::ShortcutKeyDto::single("ctrl+shift+y")}};
    auto unsaved = sc::update_keyboard_shortcuts(context, free_binding);
    ASSERT_FALSE(unsaved);
    EXPECT_EQ(unsaved.error().code, sc::SettingsErrorCode::InternalError);
    EXPECT_FALSE(rig_.shortcuts->is_registered("ctrl+shift+y"));
    ASSERT_TRUE(press_toggle(true));  // restored
    ASSERT_TRUE(press_toggle(false));
    (void)rig_.shortcuts->unregister_shortcut("ctrl+alt+v");
}

}  // namespace
