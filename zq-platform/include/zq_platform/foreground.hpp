#pragma once
// The window in front and its keyboard focus: reading them, checking a remembered window, and
// giving the focus back to it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <zq/result.hpp>

namespace zq_platform {

// A native top-level or child window; 0 is no window.
using NativeWindow = std::uint64_t;

// What kind of application a window belongs to, as the window says of itself (X11's WM_CLASS:
// instance and class names). Both empty when it says nothing.
struct WindowClass {
    std::string instance;
    std::string name;
    friend bool operator==(const WindowClass&, const WindowClass&) = default;
};

class WindowFocus {
  public:
    virtual ~WindowFocus() = default;
    // The window in front now; none when nothing is.
    virtual std::optional<NativeWindow> foreground_window() = 0;
    // The window that has the keyboard focus inside `top`; 0 when none (or it is `top` itself).
    virtual NativeWindow focused_child(NativeWindow top) = 0;
    virtual bool is_window(NativeWindow window) = 0;
    virtual bool is_minimized(NativeWindow window) = 0;
    // Restores a minimised window to its normal state.
    virtual void restore(NativeWindow window) = 0;
    // Brings the window to the front with the keyboard focus; true only once that was verified.
    virtual bool activate(NativeWindow window) = 0;
    // Moves the keyboard focus to the window; failures are ignored by every caller.
    virtual void set_keyboard_focus(NativeWindow window) = 0;
    // The class of the window, or of the nearest window above it that names one.
    virtual WindowClass window_class(NativeWindow window) = 0;
};

// Over its own X display connection. Error text when there is no X display.
zq::Result<std::unique_ptr<WindowFocus>, std::string> open_x11_window_focus(
    const char* display_name = nullptr);

}  // namespace zq_platform
