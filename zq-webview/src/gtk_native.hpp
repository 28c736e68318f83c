#pragma once
// What the windowing system does for a GDK window beyond GTK's own reach. Kept in its own file so
// that GDK's X11 header (and the Xlib macros it brings) stays out of the backend.

#include <cairo.h>
#include <gdk/gdk.h>

#include <cstdint>
#include <optional>

namespace zq_webview::detail {

// The XID on X11; none for a window that is not realised or belongs to another windowing system.
std::optional<std::uint64_t> native_window_id(GdkWindow* window);

// A veiled window is mapped, so GTK and the web view inside it draw as for any shown window,
// while its bounding and input shapes are empty: nothing of it shows on screen or takes a click,
// and no compositing manager is needed for that. False where the windowing system cannot shape
// the window (it is then shown as it is).
bool veil(GdkWindow* window);

// Lifts the veil. `picture` (the window's size in device pixels) becomes the window's background
// first: the X server paints it itself as the window becomes visible, so the first frame on
// screen is that picture, not what lay behind the window until its first redraw.
void unveil(GdkWindow* window, cairo_surface_t* picture);

// No background again, once the window has been seen: the server would otherwise keep a
// window-sized picture, and paint it stale into every later exposure.
void forget_unveil_picture(GdkWindow* window);

}  // namespace zq_webview::detail
