#pragma once
// The quick panel's native side wired to the real X11 facilities for tests and benchmarks: a
// private Xvfb with openbox, an Xlib window standing in for the webview panel (its "page" answers
// prepare-show by finalising the show, as the real page does), a main-thread queue, and a GTK
// target application that owns the clipboard and reports what its entry receives.

#include <zq_desktop/quick_panel/keystrokes.hpp>
#include <zq_desktop/quick_panel/panel.hpp>
#include <zq_desktop/quick_panel/toggle_controller.hpp>
#include <zq_desktop/shortcuts/registry.hpp>
#include <zq_platform/foreground.hpp>
#include <zq_platform/input.hpp>
#include <zq_platform/monitors.hpp>
#include <zq_platform/selection.hpp>
#include <zq_platform/shortcuts.hpp>

// clang-format off
#include "x11/x11_test_support.hpp"  // after our headers: Xlib defines Status
// clang-format on

#include <X11/Xatom.h>

#include <deque>
#include <thread>

namespace zq_test {

namespace qp = zq_desktop::quick_panel;

// The event-loop thread of the shell, reduced to a queue the test thread drains.
class MainThreadQueue {
  public:
    void post(std::function<void()> work) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(work));
        }
        cv_.notify_all();
    }
    // Runs posted work until `done` holds; false at the deadline.
    bool run_until(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (done()) return true;
            std::function<void()> work;
            {
                std::unique_lock lock(mutex_);
                if (!cv_.wait_until(lock, deadline, [&] { return !queue_.empty(); })) {
                    return done();
                }
                work = std::move(queue_.front());
                queue_.pop_front();
            }
            work();
        }
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
};

// A borderless top-level window like the webview panel.
class XlibPanelWindow : public qp::PanelWindow {
  public:
    XlibPanelWindow(const std::string& display_name, std::function<void()> on_prepare_show)
        : on_prepare_show_(std::move(on_prepare_show)) {
        d_ = XOpenDisplay(display_name.c_str());
        XSetWindowAttributes attributes{};
        attributes.event_mask = StructureNotifyMask | FocusChangeMask;
        w_ = XCreateWindow(d_, DefaultRootWindow(d_), -9999, -9999, 392, 452, 0, CopyFromParent,
                           InputOutput, CopyFromParent, CWEventMask, &attributes);
        XStoreName(d_, w_, "Quick Panel");
        struct {
            unsigned long flags, functions, decorations;
            long input_mode;
            unsigned long status;
        } motif{2, 0, 0, 0, 0};  // decorations: none
        Atom hints = XInternAtom(d_, "_MOTIF_WM_HINTS", False);
        XChangeProperty(d_, w_, hints, hints, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&motif), 5);
        XSizeHints size{};
        size.flags = USPosition | PPosition;
        XSetWMNormalHints(d_, w_, &size);
        XSync(d_, False);
    }
    ~XlibPanelWindow() override {
        XDestroyWindow(d_, w_);
        XCloseDisplay(d_);
    }

    bool is_visible() override { return map_state() == IsViewable; }
    bool is_focused() override {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(d_, &focus, &revert);
        return focus == w_;
    }
    void show() override {
        XMapRaised(d_, w_);
        XSync(d_, False);
    }
    void hide() override {
        XUnmapWindow(d_, w_);
        XSync(d_, False);
    }
    zq::Result<zq::Unit, std::string> set_size(qp::PanelSize s) override {
        XResizeWindow(d_, w_, static_cast<unsigned>(s.width), static_cast<unsigned>(s.height));
        XSync(d_, False);
        return zq::ok();
    }
    zq::Result<zq::Unit, std::string> set_position(qp::PanelPoint p) override {
        XMoveWindow(d_, w_, static_cast<int>(p.x), static_cast<int>(p.y));
        XSync(d_, False);
        return zq::ok();
    }
    std::optional<zq_platform::NativeWindow> native_handle() override { return w_; }
    zq::Result<zq::Unit, std::string> emit_prepare_show() override {
        ++prepare_events;
        if (on_prepare_show_) on_prepare_show_();
        return zq::ok();
    }

    int map_state() {
        XWindowAttributes a{};
        XGetWindowAttributes(d_, w_, &a);
        return a.map_state;
    }
    std::pair<int, int> root_position() {
        int x = 0;
        int y = 0;
        Window child = None;
        XTranslateCoordinates(d_, w_, DefaultRootWindow(d_), 0, 0, &x, &y, &child);
        return {x, y};
    }
    Window id() const { return w_; }

    int prepare_events = 0;

  private:
    Display* d_ = nullptr;
    Window w_ = None;
    std::function<void()> on_prepare_show_;
};

// The GTK entry application; reads its report lines on a thread of its own.
class TargetApp {
  public:
    ~TargetApp() {
        child_.stop();
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) close(fd_);
    }
    std::string start(const XvfbSession& session, const std::string& clipboard_text) {
        const char* program = std::getenv("ZQ_X11_TARGET_ENTRY");
        if (!program) return "ZQ_X11_TARGET_ENTRY is not set";
        int fds[2];
        if (pipe(fds) != 0) return "pipe failed";
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        posix_spawn_file_actions_adddup2(&actions, devnull, 2);
        auto overrides = session.private_env();
        overrides.emplace_back("NO_AT_BRIDGE=1");
        overrides.emplace_back("GDK_BACKEND=x11");
        auto env_storage = merged_environment(overrides);
        std::vector<char*> envp;
        envp.reserve(env_storage.size() + 1);
        for (auto& e : env_storage) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string prog(program);
        std::vector<char*> argv{prog.data(), const_cast<char*>(clipboard_text.c_str()), nullptr};
        pid_t pid = -1;
        int rc = posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(devnull);
        close(fds[1]);
        if (rc != 0) return "cannot start the target application";
        child_.adopt(pid);
        fd_ = fds[0];
        reader_ = std::thread([this] { read_lines(); });
        std::unique_lock lock(mutex_);
        if (!cv_.wait_for(lock, std::chrono::seconds(15), [&] { return xid_ != 0; })) {
            return "the target application did not show its window";
        }
        return {};
    }
    Window xid() {
        std::lock_guard lock(mutex_);
        return xid_;
    }
    bool wait_text(const std::string& expected,
                   std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, limit, [&] { return text_ == expected; });
    }
    std::string text() {
        std::lock_guard lock(mutex_);
        return text_;
    }

  private:
    void read_lines() {
        std::string line;
        char c;
        while (read(fd_, &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            {
                std::lock_guard lock(mutex_);
                if (line.rfind("XID ", 0) == 0) xid_ = std::stoul(line.substr(4));
                if (line.rfind("TEXT ", 0) == 0) text_ = line.substr(5);
            }
            cv_.notify_all();
            line.clear();
        }
    }

    ChildProcess child_;
    int fd_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable cv_;
    Window xid_ = 0;
    std::string text_;
};

// Everything of one quick panel session on a private X server.
struct QuickPanelRig {
    XvfbSession* session = nullptr;
    std::unique_ptr<zq_platform::GlobalShortcuts> shortcuts_raw;
    std::shared_ptr<zq_platform::GlobalShortcuts> shortcuts;
    std::unique_ptr<zq_platform::WindowFocus> focus;
    std::unique_ptr<zq_platform::DisplayGeometry> geometry;
    std::unique_ptr<zq_platform::KeySynthesizer> keys;
    std::unique_ptr<zq_platform::TextSelections> selections;
    MainThreadQueue main;
    qp::QuickPanelToggleController controller;
    qp::ForegroundTracker tracker;
    qp::PlacementState placement;
    qp::ShowClock show_clock;
    std::unique_ptr<XlibPanelWindow> panel;
    std::unique_ptr<qp::QuickPanelContext> context;
    std::atomic<int> toggles_run{0};

    // Empty when ready; otherwise why not (the caller skips or fails).
    std::string start(XvfbSession& s) {
        session = &s;
        auto sc = zq_platform::open_x11_global_shortcuts(s.display().c_str());
        auto fo = zq_platform::open_x11_window_focus(s.display().c_str());
        auto ge = zq_platform::open_x11_display_geometry(s.display().c_str());
        auto ke = zq_platform::open_x11_key_synthesizer(s.display().c_str());
        auto se = zq_platform::open_x11_text_selections(s.display().c_str());
        if (!sc || !fo || !ge || !ke || !se) return "X11 facilities unavailable";
        shortcuts = std::move(*sc);
        focus = std::move(*fo);
        geometry = std::move(*ge);
        keys = std::move(*ke);
        selections = std::move(*se);
        context = std::make_unique<qp::QuickPanelContext>(qp::QuickPanelContext{
            *focus, *geometry, tracker, placement, show_clock,
            [this]() -> qp::PanelWindow* { return panel.get(); },
            [this] {
                // The page answers prepare-show by reporting its layout and finalising.
                panel = std::make_unique<XlibPanelWindow>(session->display(), [this] {
                    main.post([this] { qp::show_and_focus_quick_panel(*context); });
                });
            }});
        context->pre_create();
        controller.initialize(true);
        (void)controller.mark_frontend_ready();
        return {};
    }

    // What the toggle action of the shortcut registry does: a request that lands on main.
    std::function<void()> toggle_action() {
        return [this] {
            qp::request_quick_panel_toggle(controller,
                                           [this]() -> zq::Result<zq::Unit, std::string> {
                                               main.post([this] {
                                                   qp::toggle_quick_panel(*context);
                                                   ++toggles_run;
                                               });
                                               return zq::ok();
                                           });
        };
    }

    qp::KeystrokeEnvironment keystrokes() {
        return qp::KeystrokeEnvironment{
            *focus,
            *keys,
            *selections,
            tracker,
            [this] { panel->hide(); },
            [this] { qp::show_quick_panel(*context); },
            [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); },
            &std::chrono::steady_clock::now};
    }
};

inline void press_chord(Display* d, std::initializer_list<KeySym> keys) {
    for (auto k : keys) fake_key(d, k, true);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) fake_key(d, *it, false);
}

}  // namespace zq_test
