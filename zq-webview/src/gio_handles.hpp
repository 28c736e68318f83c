#pragma once
// Owning handles for the few GLib values the dialog and opener facilities hold.

#include <glib-object.h>

#include <memory>
#include <string>

namespace zq_webview::gio {

struct ObjectUnref {
    void operator()(gpointer object) const {
        if (object) g_object_unref(object);
    }
};
template <class T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct Free {
    void operator()(gpointer memory) const { g_free(memory); }
};
using CharPtr = std::unique_ptr<gchar, Free>;

struct ErrorFree {
    void operator()(GError* error) const {
        if (error) g_error_free(error);
    }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct VariantUnref {
    void operator()(GVariant* variant) const {
        if (variant) g_variant_unref(variant);
    }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

// Takes over an error filled in by a GLib call: `GError* raw = nullptr; call(&raw);`.
inline ErrorPtr take(GError* raw) {
    return ErrorPtr(raw);
}

inline std::string message(const ErrorPtr& error) {
    return error && error->message ? error->message : "unknown error";
}

}  // namespace zq_webview::gio
