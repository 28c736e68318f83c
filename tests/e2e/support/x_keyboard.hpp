#pragma once
// Keys sent to the X server as a person's keyboard sends them: through XTest, to the window that
// has the X input focus. Include it last: Xlib defines None, Status and Bool.
#include <string>

// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

namespace zq_e2e {

class XKeyboard {
  public:
    explicit XKeyboard(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
    ~XKeyboard() {
        if (display_) XCloseDisplay(display_);
    }
    XKeyboard(const XKeyboard&) = delete;
    XKeyboard& operator=(const XKeyboard&) = delete;

    bool ok() const { return display_ != nullptr; }

    // Gives `window` the X input focus, so the keys that follow go to it.
    void focus(unsigned long window) {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XSync(display_, False);
    }

    // One press and release of `key`, with Shift held around it when `shift` is set.
    void press(KeySym key, bool shift = false) {
        const KeyCode shift_code = XKeysymToKeycode(display_, XK_Shift_L);
        const KeyCode code = XKeysymToKeycode(display_, key);
        if (shift) XTestFakeKeyEvent(display_, shift_code, True, 0);
        XTestFakeKeyEvent(display_, code, True, 0);
        XTestFakeKeyEvent(display_, code, False, 0);
        if (shift) XTestFakeKeyEvent(display_, shift_code, False, 0);
        XSync(display_, False);
    }

  private:
    Display* display_;
};

}  // namespace zq_e2e
