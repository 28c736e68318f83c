// The X11 facilities against a private Xvfb (skipped when Xvfb is not installed).

#include <gtest/gtest.h>

#include <zq_platform/foreground.hpp>
#include <zq_platform/input.hpp>
#include <zq_platform/monitors.hpp>
#include <zq_platform/shortcuts.hpp>
#include <zq_platform/x11/session.hpp>

// clang-format off
#include "x11/x11_test_support.hpp"  // after our headers: Xlib defines Status
// clang-format on

namespace zq_platform {
namespace {

using namespace std::chrono_literals;

class X11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        session_ = &zq_test::shared_xvfb(error);
        if (!error.empty()) GTEST_SKIP() << error;
        display_ = XOpenDisplay(session_->display().c_str());
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        if (display_) {
            // Leave no key down for the next test.
            for (KeySym sym : {XK_Control_L, XK_Alt_L, XK_Shift_L, XK_v, XK_Super_L}) {
                zq_test::fake_key(display_, sym, false);
            }
            XCloseDisplay(display_);
        }
    }
    const char* name() const { return session_->display().c_str(); }

    zq_test::XvfbSession* session_ = nullptr;
    Display* display_ = nullptr;
};

struct Events {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<ShortcutState> seen;
    ShortcutHandler handler() {
        return [this](ShortcutState state) {
            std::lock_guard lock(mutex);
            seen.push_back(state);
            cv.notify_all();
        };
    }
    bool wait_count(std::size_t n) {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, 5s, [&] { return seen.size() >= n; });
    }
};

TEST_F(X11Test, GlobalShortcutFiresOnceAndAnotherClientIsRefused) {
    auto shortcuts = open_x11_global_shortcuts(name());
    ASSERT_TRUE(shortcuts) << shortcuts.error();
    Events events;
    ASSERT_TRUE((*shortcuts)->register_shortcut("ctrl+alt+v", events.handler()));
    EXPECT_TRUE((*shortcuts)->is_registered("alt+ctrl+v"));

    zq_test::fake_key(display_, XK_Control_L, true);
    zq_test::fake_key(display_, XK_Alt_L, true);
    zq_test::fake_key(display_, XK_v, true);
    zq_test::fake_key(display_, XK_v, true);  // a repeat is not a second press
    zq_test::fake_key(display_, XK_v, false);
    ASSERT_TRUE(events.wait_count(2));
    {
        std::lock_guard lock(events.mutex);
        EXPECT_EQ(events.seen, (std::vector{ShortcutState::Pressed, ShortcutState::Released}));
    }

    auto other = open_x11_global_shortcuts(name());
    ASSERT_TRUE(other);
    auto refused = (*other)->register_shortcut("ctrl+alt+v", [](ShortcutState) {});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("already taken by another application"), std::string::npos);
    EXPECT_FALSE((*other)->is_registered("ctrl+alt+v"));

    // The first client's binding still works, also with Caps Lock on.
    zq_test::fake_key(display_, XK_Caps_Lock, true);
    zq_test::fake_key(display_, XK_Caps_Lock, false);
    zq_test::fake_key(display_, XK_v, true);
    zq_test::fake_key(display_, XK_v, false);
    zq_test::fake_key(display_, XK_Caps_Lock, true);
    zq_test::fake_key(display_, XK_Caps_Lock, false);
    EXPECT_TRUE(events.wait_count(4));

    ASSERT_TRUE((*shortcuts)->unregister_shortcut("ctrl+alt+v"));
    EXPECT_FALSE((*shortcuts)->unregister_shortcut("ctrl+alt+v"));
    EXPECT_TRUE((*other)->register_shortcut("ctrl+alt+v", [](ShortcutState) {}));
}

TEST_F(X11Test, UnknownKeysAreRefused) {
    auto shortcuts = open_x11_global_shortcuts(name());
    ASSERT_TRUE(shortcuts);
    for (const char* bad : {"ctrl+nosuchkey", "ctrl+", "ctrl+alt", "a+b"}) {
        EXPECT_FALSE((*shortcuts)->register_shortcut(bad, [](ShortcutState) {})) << bad;
    }
}

TEST_F(X11Test, ModifierProbeSeesOnlyKeyboardKeys) {
    auto probe = open_x11_modifier_probe(name());
    ASSERT_TRUE(probe) << probe.error();
    auto& p = **probe;
    EXPECT_EQ(p.poll(ModifierKey::Alt), (ModifierSample{false, false}));
    zq_test::fake_key(display_, XK_Alt_L, true);
    EXPECT_EQ(p.poll(ModifierKey::Alt), (ModifierSample{true, false}));
    EXPECT_EQ(p.poll(ModifierKey::Control), (ModifierSample{false, true}));
    zq_test::fake_key(display_, XK_Control_L, true);  // ctrl+alt is never a clean alt
    EXPECT_EQ(p.poll(ModifierKey::Alt), (ModifierSample{true, true}));
    zq_test::fake_key(display_, XK_Alt_L, false);
    zq_test::fake_key(display_, XK_Control_L, false);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);  // mouse buttons never count
    XSync(display_, False);
    EXPECT_EQ(p.poll(ModifierKey::Alt), (ModifierSample{false, false}));
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    zq_test::fake_key(display_, XK_Super_L, true);
    EXPECT_EQ(p.poll(ModifierKey::Meta), (ModifierSample{true, false}));
}

TEST_F(X11Test, SynthesizerTypesTextIntoTheFocusedWindow) {
    zq_test::TextWindow target(session_->display());
    ASSERT_TRUE(target.wait_mapped());
    XSetInputFocus(display_, target.id(), RevertToParent, CurrentTime);
    XSync(display_, False);
    auto keys = open_x11_key_synthesizer(name());
    ASSERT_TRUE(keys) << keys.error();

    std::u16string text = u"/tmp/A b\n\u00e9\u20ac\U0001F600";
    std::vector<UnicodeKeyEvent> events;
    for (char16_t unit : text) {
        events.push_back({KeyDirection::Down, unit});
        events.push_back({KeyDirection::Up, unit});
    }
    EXPECT_EQ((*keys)->send_unicode(events), events.size());
    ASSERT_TRUE(target.wait_text("/tmp/A b\n\xe9<U+8364><U+128512>")) << target.text();

    EXPECT_FALSE((*keys)->is_key_down(VirtualKey::Menu));
    zq_test::fake_key(display_, XK_Alt_R, true);
    EXPECT_TRUE((*keys)->is_key_down(VirtualKey::Menu));
    zq_test::fake_key(display_, XK_Alt_R, false);

    std::vector<VirtualKeyEvent> paste = {{KeyDirection::Down, VirtualKey::Control},
                                          {KeyDirection::Down, VirtualKey::V},
                                          {KeyDirection::Up, VirtualKey::V},
                                          {KeyDirection::Up, VirtualKey::Control}};
    EXPECT_EQ((*keys)->send_keys(paste), 4u);
    ASSERT_TRUE(target.wait_text("/tmp/A b\n\xe9<U+8364><U+128512>\x16")) << target.text();
}

TEST_F(X11Test, ForegroundWithoutWindowManagerUsesTheInputFocus) {
    zq_test::TextWindow first(session_->display());
    zq_test::TextWindow second(session_->display());
    ASSERT_TRUE(first.wait_mapped() && second.wait_mapped());
    auto focus = open_x11_window_focus(name());
    ASSERT_TRUE(focus) << focus.error();
    auto& f = **focus;
    ASSERT_TRUE(f.activate(first.id()));
    EXPECT_EQ(f.foreground_window(), std::optional<NativeWindow>(first.id()));
    EXPECT_EQ(f.focused_child(first.id()), 0u);
    ASSERT_TRUE(f.activate(second.id()));
    EXPECT_EQ(f.foreground_window(), std::optional<NativeWindow>(second.id()));
    EXPECT_TRUE(f.is_window(first.id()));
    EXPECT_FALSE(f.is_window(0x7ffffff));
    EXPECT_FALSE(f.activate(0x7ffffff));
    EXPECT_FALSE(f.is_minimized(first.id()));
}

TEST_F(X11Test, ForegroundWithWindowManagerUsesActiveWindow) {
    auto wm = zq_test::start_window_manager(*session_);
    struct StopWm {
        zq_test::XvfbSession* s;
        ~StopWm() { s->stop_window_manager(); }
    } stop{session_};
    if (wm == "openbox is not installed") GTEST_SKIP() << wm;
    ASSERT_EQ(wm, "");

    zq_test::TextWindow first(session_->display());
    zq_test::TextWindow second(session_->display());
    ASSERT_TRUE(first.wait_mapped() && second.wait_mapped());
    auto focus = open_x11_window_focus(name());
    ASSERT_TRUE(focus);
    auto& f = **focus;
    // The window manager focuses each new window as it maps it; let that settle first.
    ASSERT_TRUE(zq_test::wait_for(display_, [&] {
        return f.foreground_window() == std::optional<NativeWindow>(second.id());
    }));
    ASSERT_TRUE(f.activate(first.id()));
    EXPECT_EQ(f.foreground_window(), std::optional<NativeWindow>(first.id()));
    ASSERT_TRUE(f.activate(second.id()));
    EXPECT_EQ(f.foreground_window(), std::optional<NativeWindow>(second.id()));

    XIconifyWindow(display_, first.id(), DefaultScreen(display_));
    XSync(display_, False);
    ASSERT_TRUE(zq_test::wait_for(display_, [&] { return f.is_minimized(first.id()); }));
    f.restore(first.id());
    ASSERT_TRUE(f.activate(first.id()));
    EXPECT_FALSE(f.is_minimized(first.id()));
    EXPECT_EQ(f.foreground_window(), std::optional<NativeWindow>(first.id()));
}

TEST_F(X11Test, CursorAndMonitor) {
    auto geometry = open_x11_display_geometry(name());
    ASSERT_TRUE(geometry);
    XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, 1800, 900);
    XSync(display_, False);
    auto cursor = (*geometry)->cursor_position();
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->x, 1800);
    EXPECT_EQ(cursor->y, 900);
    EXPECT_EQ((*geometry)->monitor_from_point(1800, 900), (Monitor{0, 0, 1920, 1080, 1.0}));
    EXPECT_FALSE((*geometry)->monitor_from_point(5000, 10));
    EXPECT_TRUE((*geometry)->primary_monitor());
}

#ifdef ZQ_HAVE_XINERAMA
// Xvfb reports every Xinerama head at the origin, so this checks the heads are read, not layout.
TEST(X11Monitors, XineramaHeadsAreMonitors) {
    zq_test::XvfbSession session;
    auto error = session.start(1280, 800, 2);
    if (error == "Xvfb is not installed") GTEST_SKIP() << error;
    ASSERT_EQ(error, "");
    auto geometry = open_x11_display_geometry(session.display().c_str());
    ASSERT_TRUE(geometry);
    EXPECT_EQ((*geometry)->monitor_from_point(1000, 700), (Monitor{0, 0, 1280, 800, 1.0}));
    EXPECT_FALSE((*geometry)->monitor_from_point(1300, 10));
    EXPECT_EQ((*geometry)->primary_monitor(), (Monitor{0, 0, 1280, 800, 1.0}));
}
#endif

}  // namespace
}  // namespace zq_platform
