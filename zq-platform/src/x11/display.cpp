#include "x11/display.hpp"

#include <X11/Xatom.h>

#include <cstdlib>
#include <mutex>

#include "zq_platform/x11/session.hpp"

namespace zq_platform::x11 {
namespace {

std::mutex trap_mutex;
Display* trapped_display = nullptr;
int trapped_error = 0;
XErrorHandler previous_handler = nullptr;

int trap_handler(Display* display, XErrorEvent* event) {
    if (display == trapped_display) {
        if (trapped_error == 0) trapped_error = event->error_code;
        return 0;
    }
    return previous_handler ? previous_handler(display, event) : 0;
}

}  // namespace

void DisplayCloser::operator()(_XDisplay* display) const noexcept {
    if (display) XCloseDisplay(display);
}

void XFreeDeleter::operator()(void* data) const noexcept {
    if (data) XFree(data);
}

zq::Result<DisplayPtr, std::string> open_display(const char* display_name) {
    const char* name = display_name ? display_name : std::getenv("DISPLAY");
    if (!name || !*name) {
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (wayland && *wayland) {
            return zq::fail(
                std::string("X11 is not available in this Wayland session (DISPLAY is not set)"));
        }
        return zq::fail(std::string("no X11 display available (DISPLAY is not set)"));
    }
    Display* display = XOpenDisplay(name);
    if (!display) return zq::fail("cannot open X11 display '" + std::string(name) + "'");
    return DisplayPtr(display);
}

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
    trap_mutex.lock();
    XSync(display_, False);
    trapped_display = display_;
    trapped_error = 0;
    previous_handler = XSetErrorHandler(&trap_handler);
}

ErrorTrap::~ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_handler);
    trapped_display = nullptr;
    previous_handler = nullptr;
    trap_mutex.unlock();
}

int ErrorTrap::sync() {
    XSync(display_, False);
    return trapped_error;
}

std::optional<std::vector<unsigned long>> read_long_property(Display* display, Window window,
                                                             Atom property, Atom type) {
    Atom actual_type = None;
    int actual_format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* raw = nullptr;
    int status = XGetWindowProperty(display, window, property, 0, 1024, False, type, &actual_type,
                                    &actual_format, &count, &remaining, &raw);
    XPtr<unsigned char> data(raw);
    if (status != Success || actual_type != type || actual_format != 32 || !data) {
        return std::nullopt;
    }
    // Format-32 properties come back as an array of C longs whatever the server's word size.
    auto* longs = reinterpret_cast<unsigned long*>(data.get());
    return std::vector<unsigned long>(longs, longs + count);
}

Atom atom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

TextStatus x11_session_available(const char* display_name) {
    auto display = open_display(display_name);
    if (!display) return zq::fail(std::move(display).error());
    return zq::ok();
}

}  // namespace zq_platform::x11
