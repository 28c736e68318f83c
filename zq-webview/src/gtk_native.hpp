#pragma once
// The desktop's id of a GDK window. Kept in its own file so that GDK's X11 header (and the Xlib
// macros it brings) stays out of the backend.

#include <gdk/gdk.h>

#include <cstdint>
#include <optional>

namespace zq_webview::detail {

// The XID on X11; none for a window that is not realised or belongs to another windowing system.
std::optional<std::uint64_t> native_window_id(GdkWindow* window);

}  // namespace zq_webview::detail
