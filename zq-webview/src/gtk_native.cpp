#include "gtk_native.hpp"

#ifdef GDK_WINDOWING_X11
#include <cairo-xlib.h>
#include <gdk/gdkx.h>
// clang-format off
#include <X11/Xlib.h>  // before the shape extension's header, which uses its types
#include <X11/extensions/shape.h>
// clang-format on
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

#ifdef GDK_WINDOWING_X11
namespace {

bool can_shape(GdkWindow* window) {
    if (!window || !GDK_IS_X11_WINDOW(window)) return false;
    int event_base = 0;
    int error_base = 0;
    return XShapeQueryExtension(GDK_WINDOW_XDISPLAY(window), &event_base, &error_base) != 0;
}

// Shapes set here stay unknown to GDK on purpose: GDK would clip its own drawing to them, and
// the web view would paint nothing while veiled.
void set_shapes_empty(GdkWindow* window, bool empty) {
    auto* display = GDK_WINDOW_XDISPLAY(window);
    const auto xid = GDK_WINDOW_XID(window);
    for (int kind : {ShapeBounding, ShapeInput}) {
        if (empty)
            XShapeCombineRectangles(display, xid, kind, 0, 0, nullptr, 0, ShapeSet, Unsorted);
        else
            XShapeCombineMask(display, xid, kind, 0, 0, 0, ShapeSet);
    }
}

void set_background(GdkWindow* window, cairo_surface_t* picture) {
    auto* display = GDK_WINDOW_XDISPLAY(window);
    const auto xid = GDK_WINDOW_XID(window);
    auto* visual = gdk_window_get_visual(window);
    const int width = cairo_image_surface_get_width(picture);
    const int height = cairo_image_surface_get_height(picture);
    if (!visual || width <= 0 || height <= 0) return;
    const Pixmap pixmap =
        XCreatePixmap(display, xid, static_cast<unsigned>(width), static_cast<unsigned>(height),
                      static_cast<unsigned>(gdk_visual_get_depth(visual)));
    auto* target = cairo_xlib_surface_create(display, pixmap, gdk_x11_visual_get_xvisual(visual),
                                             width, height);
    auto* cr = cairo_create(target);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    XSetWindowBackgroundPixmap(display, xid, pixmap);
    XFreePixmap(display, pixmap);  // the window holds its own reference
}

}  // namespace

bool veil(GdkWindow* window) {
    if (!can_shape(window)) return false;
    set_shapes_empty(window, true);
    return true;
}

void unveil(GdkWindow* window, cairo_surface_t* picture) {
    if (!can_shape(window)) return;
    if (picture) set_background(window, picture);
    set_shapes_empty(window, false);
    gdk_display_flush(gdk_window_get_display(window));
}

void forget_unveil_picture(GdkWindow* window) {
    if (!window || !GDK_IS_X11_WINDOW(window)) return;
    // None, as GDK makes its windows: exposed parts keep what the screen showed until redrawn.
    XSetWindowBackgroundPixmap(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), 0);
}
#else
bool veil(GdkWindow*) {
    return false;
}
void unveil(GdkWindow*, cairo_surface_t*) {}
void forget_unveil_picture(GdkWindow*) {}
#endif

}  // namespace zq_webview::detail
