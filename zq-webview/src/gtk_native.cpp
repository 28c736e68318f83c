#include "gtk_native.hpp"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace zq_webview::detail {

std::optional<std::uint64_t> native_window_id(GdkWindow* window) {
    if (!window) return std::nullopt;
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_WINDOW(window))
        return static_cast<std::uint64_t>(gdk_x11_window_get_xid(window));
#endif
    return std::nullopt;
}

}  // namespace zq_webview::detail
