#pragma once
// Owning handles for Xlib's resources: a display connection and memory that Xlib allocated for a
// reply (XFree). Xlib itself stays out of this header, so any file may hold these handles without
// taking in Xlib's macros (Status, None, Bool, …).
//
// The handles are move-only: one owner closes or frees once.
//
//   auto display = zq_platform::x11::open_display(nullptr);      // Result<DisplayPtr, text>
//   zq_platform::x11::XPtr<Window> children(raw_children);       // freed with XFree

#include <memory>
#include <string>
#include <zq/result.hpp>

// Xlib's Display; the tag is Xlib's own, so naming it here keeps <X11/Xlib.h> out of this header.
struct _XDisplay;  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): Xlib's tag

namespace zq_platform::x11 {

struct DisplayCloser {
    void operator()(_XDisplay* display) const noexcept;  // XCloseDisplay
};
using DisplayPtr = std::unique_ptr<_XDisplay, DisplayCloser>;

struct XFreeDeleter {
    void operator()(void* data) const noexcept;  // XFree
};
// A reply buffer of Xlib (window lists, properties, screen lists, keyboard mappings).
template <class T>
using XPtr = std::unique_ptr<T, XFreeDeleter>;

// Opens a connection of our own (display_name null: $DISPLAY); the text explains why when there
// is none.
zq::Result<DisplayPtr, std::string> open_display(const char* display_name);

}  // namespace zq_platform::x11
