// The window in front on X11 (libx11): _NET_ACTIVE_WINDOW when a window manager publishes it,
// else the input focus; activation through the window manager's _NET_ACTIVE_WINDOW request, or
// the input focus directly without one, verified by reading the state back.

// clang-format off
#include "x11/display.hpp"  // first: our declarations precede Xlib's macros
// clang-format on

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "zq_platform/foreground.hpp"

namespace zq_platform {
namespace {

using x11::atom;
using x11::DisplayPtr;
using x11::ErrorTrap;
using x11::read_long_property;

// How long activation waits for the window manager to report the new active window.
constexpr auto kActivationDeadline = std::chrono::milliseconds(500);

class X11WindowFocus : public WindowFocus {
  public:
    explicit X11WindowFocus(DisplayPtr display)
        : display_(std::move(display)), root_(DefaultRootWindow(display_.get())) {
        // Property changes on the root tell us when the window manager moved the focus.
        XSelectInput(display_.get(), root_, PropertyChangeMask);
    }

    std::optional<NativeWindow> foreground_window() override {
        std::lock_guard lock(mutex_);
        auto* d = display_.get();
        if (wm_supports_active_window()) {
            // The window manager's answer stands, also "nothing" (the desktop has the focus):
            // the input focus then sits on one of its own windows, never an application's.
            auto active = active_window();
            if (active == None) return std::nullopt;
            return active;
        }
        Window focus = None;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        if (focus == None || focus == PointerRoot || focus == root_) return std::nullopt;
        auto top = top_level_of(focus);
        if (top == None) return std::nullopt;
        return top;
    }

    NativeWindow focused_child(NativeWindow top) override {
        std::lock_guard lock(mutex_);
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display_.get(), &focus, &revert);
        if (focus == None || focus == PointerRoot || focus == top) return 0;
        return is_descendant(focus, static_cast<Window>(top)) ? focus : 0;
    }

    bool is_window(NativeWindow window) override {
        std::lock_guard lock(mutex_);
        return exists(static_cast<Window>(window));
    }

    bool is_minimized(NativeWindow window) override {
        std::lock_guard lock(mutex_);
        auto* d = display_.get();
        ErrorTrap trap(d);
        auto w = static_cast<Window>(window);
        if (auto state = read_long_property(d, w, atom(d, "WM_STATE"), atom(d, "WM_STATE"));
            state && !state->empty() && (*state)[0] == IconicState) {
            return true;
        }
        if (auto net = read_long_property(d, w, atom(d, "_NET_WM_STATE"), XA_ATOM)) {
            auto hidden = atom(d, "_NET_WM_STATE_HIDDEN");
            return std::find(net->begin(), net->end(), hidden) != net->end();
        }
        return false;
    }

    void restore(NativeWindow window) override {
        std::lock_guard lock(mutex_);
        ErrorTrap trap(display_.get());
        // Mapping an iconic window is the standard request to de-iconify it.
        XMapRaised(display_.get(), static_cast<Window>(window));
        trap.sync();
    }

    bool activate(NativeWindow window) override {
        std::lock_guard lock(mutex_);
        auto* d = display_.get();
        auto w = static_cast<Window>(window);
        if (!exists(w)) return false;
        // A window shown a moment ago may not be on screen yet (its map request is still with the
        // window manager); neither the window manager nor the server focuses it before then.
        if (!wait_until([&] { return viewable(w); })) return false;
        if (wm_supports_active_window()) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = w;
            event.xclient.message_type = atom(d, "_NET_ACTIVE_WINDOW");
            event.xclient.format = 32;
            event.xclient.data.l[0] = 2;  // source: a pager, which window managers always honour
            event.xclient.data.l[1] = CurrentTime;
            event.xclient.data.l[2] = 0;
            {
                ErrorTrap trap(d);
                XSendEvent(d, root_, False, SubstructureRedirectMask | SubstructureNotifyMask,
                           &event);
                trap.sync();
            }
            return wait_until([&] { return active_window() == w; });
        }
        {
            ErrorTrap trap(d);
            XRaiseWindow(d, w);
            XSetInputFocus(d, w, RevertToParent, CurrentTime);
            if (trap.sync() != 0) return false;
        }
        Window focus = None;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        return focus == w || is_descendant(focus, w);
    }

    void set_keyboard_focus(NativeWindow window) override {
        std::lock_guard lock(mutex_);
        ErrorTrap trap(display_.get());
        XSetInputFocus(display_.get(), static_cast<Window>(window), RevertToParent, CurrentTime);
        trap.sync();
    }

    WindowClass window_class(NativeWindow window) override {
        std::lock_guard lock(mutex_);
        auto* d = display_.get();
        auto w = static_cast<Window>(window);
        for (int depth = 0; w != None && w != root_ && depth < 64; ++depth) {
            XClassHint hint{};
            ErrorTrap trap(d);
            const bool named = XGetClassHint(d, w, &hint) != 0;
            trap.sync();
            if (named) {
                WindowClass found{hint.res_name ? hint.res_name : "",
                                  hint.res_class ? hint.res_class : ""};
                if (hint.res_name) XFree(hint.res_name);
                if (hint.res_class) XFree(hint.res_class);
                return found;
            }
            w = parent_of(w);
        }
        return {};
    }

  private:
    bool wm_supports_active_window() {
        auto* d = display_.get();
        auto check = read_long_property(d, root_, atom(d, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
        if (!check || check->empty() || !exists((*check)[0])) return false;
        auto supported = read_long_property(d, root_, atom(d, "_NET_SUPPORTED"), XA_ATOM);
        if (!supported) return false;
        auto wanted = atom(d, "_NET_ACTIVE_WINDOW");
        return std::find(supported->begin(), supported->end(), wanted) != supported->end();
    }

    Window active_window() {
        auto* d = display_.get();
        auto active = read_long_property(d, root_, atom(d, "_NET_ACTIVE_WINDOW"), XA_WINDOW);
        return active && !active->empty() ? static_cast<Window>((*active)[0]) : None;
    }

    bool exists(Window w) {
        if (w == None) return false;
        ErrorTrap trap(display_.get());
        XWindowAttributes attributes;
        bool ok = XGetWindowAttributes(display_.get(), w, &attributes) != 0;
        return trap.sync() == 0 && ok;
    }

    bool viewable(Window w) {
        ErrorTrap trap(display_.get());
        XWindowAttributes attributes;
        bool ok = XGetWindowAttributes(display_.get(), w, &attributes) != 0;
        return trap.sync() == 0 && ok && attributes.map_state == IsViewable;
    }

    Window parent_of(Window w) {
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        ErrorTrap trap(display_.get());
        bool ok = XQueryTree(display_.get(), w, &root, &parent, &children, &count) != 0;
        x11::XPtr<Window> owned(children);
        if (trap.sync() != 0 || !ok) return None;
        return parent;
    }

    bool is_descendant(Window w, Window ancestor) {
        for (int depth = 0; w != None && w != root_ && depth < 64; ++depth) {
            if (w == ancestor) return true;
            w = parent_of(w);
        }
        return false;
    }

    // The window directly below the root that contains `w` (without a window manager, the
    // application's own top-level window).
    Window top_level_of(Window w) {
        for (int depth = 0; w != None && depth < 64; ++depth) {
            auto parent = parent_of(w);
            if (parent == root_) return w;
            w = parent;
        }
        return None;
    }

    template <class Done>
    bool wait_until(Done done) {
        auto* d = display_.get();
        auto deadline = std::chrono::steady_clock::now() + kActivationDeadline;
        for (;;) {
            if (done()) return true;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            // Wake on the next event from the server (the window manager's property change).
            pollfd fd{ConnectionNumber(d), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(std::min<long>(left.count(), 20)));
            while (XPending(d)) {
                XEvent event;
                XNextEvent(d, &event);
            }
        }
    }

    std::mutex mutex_;
    DisplayPtr display_;
    Window root_;
};

}  // namespace

zq::Result<std::unique_ptr<WindowFocus>, std::string> open_x11_window_focus(
    const char* display_name) {
    auto display = x11::open_display(display_name);
    if (!display) return zq::fail(std::move(display).error());
    return std::unique_ptr<WindowFocus>(new X11WindowFocus(std::move(*display)));
}

}  // namespace zq_platform
