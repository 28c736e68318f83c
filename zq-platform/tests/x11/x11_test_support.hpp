#pragma once
// Shared pieces of the X11 tests: one private Xvfb per test program, raw XTest presses, a plain
// Xlib window that records the characters it receives, and deadline waits.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "x11/xvfb_session.hpp"

namespace zq_test {

inline XvfbSession& shared_xvfb(std::string& error) {
    static XvfbSession session;
    static std::string start_error = session.start();
    error = start_error;
    return session;
}

// Waits (with a deadline) until `done` holds, serving X events of `display` meanwhile.
inline bool wait_for(Display* display, const std::function<bool()>& done,
                     std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        poll(&p, 1, 10);
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }
    return true;
}

// Starts openbox and waits until it manages new windows: a probe window is mapped until the window
// manager reparents one (a window mapped during its start-up can be missed, so probes repeat).
inline std::string start_window_manager(XvfbSession& session) {
    if (!session.start_window_manager()) return "openbox is not installed";
    Display* d = XOpenDisplay(session.display().c_str());
    if (!d) return "cannot open the test display";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool managed = false;
    while (!managed && std::chrono::steady_clock::now() < deadline) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = StructureNotifyMask;
        Window probe = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, CopyFromParent,
                                     InputOutput, CopyFromParent, CWEventMask, &attributes);
        XMapWindow(d, probe);
        XSync(d, False);
        auto probe_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (!managed && std::chrono::steady_clock::now() < probe_deadline) {
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, 10);
            while (XPending(d)) {
                XEvent event;
                XNextEvent(d, &event);
                if (event.type == ReparentNotify && event.xreparent.window == probe) managed = true;
            }
        }
        XDestroyWindow(d, probe);
        XSync(d, False);
    }
    XCloseDisplay(d);
    return managed ? "" : "openbox did not start managing windows";
}

inline void fake_key(Display* d, KeySym sym, bool down) {
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down ? True : False, CurrentTime);
    XSync(d, False);
}

// A top-level window on its own connection; a reader thread turns its key presses into text as
// they arrive (so remapped keycodes are read with the mapping they were typed with).
class TextWindow {
  public:
    explicit TextWindow(const std::string& display_name, bool override_redirect = false) {
        display_ = XOpenDisplay(display_name.c_str());
        XSetWindowAttributes attributes{};
        attributes.event_mask = KeyPressMask | FocusChangeMask | StructureNotifyMask;
        attributes.override_redirect = override_redirect;
        window_ = XCreateWindow(display_, DefaultRootWindow(display_), 10, 10, 200, 100, 0,
                                CopyFromParent, InputOutput, CopyFromParent,
                                CWEventMask | CWOverrideRedirect, &attributes);
        XStoreName(display_, window_, "zq-test-target");
        XMapWindow(display_, window_);
        XSync(display_, False);
        reader_ = std::thread([this] { read(); });
    }
    ~TextWindow() {
        stop_ = true;
        reader_.join();
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }

    Window id() const { return window_; }

    std::string text() const {
        std::lock_guard lock(mutex_);
        return text_;
    }
    std::vector<KeySym> keysyms() const {
        std::lock_guard lock(mutex_);
        return keysyms_;
    }
    bool mapped() const { return mapped_; }

    bool wait_text(const std::string& expected,
                   std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, limit, [&] { return text_ == expected; });
    }
    bool wait_mapped() {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(5), [&] { return mapped_.load(); });
    }

  private:
    void read() {
        while (!stop_) {
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            poll(&p, 1, 10);
            std::lock_guard lock(mutex_);
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == MappingNotify) XRefreshKeyboardMapping(&event.xmapping);
                if (event.type == MapNotify) mapped_ = true;
                if (event.type != KeyPress) continue;
                char buffer[16] = {};
                KeySym sym = NoSymbol;
                int n = XLookupString(&event.xkey, buffer, sizeof buffer, &sym, nullptr);
                keysyms_.push_back(sym);
                if (sym == XK_Return) {
                    text_ += '\n';
                } else if (n > 0) {
                    text_.append(buffer, static_cast<std::size_t>(n));
                } else if (sym >= 0x01000100 && sym <= 0x0110FFFF) {
                    text_ += "<U+" + std::to_string(sym & 0xFFFFFF) + ">";
                }
            }
            cv_.notify_all();
        }
    }

    Display* display_ = nullptr;
    Window window_ = None;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::string text_;
    std::vector<KeySym> keysyms_;
    std::atomic<bool> mapped_{false};
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

}  // namespace zq_test
