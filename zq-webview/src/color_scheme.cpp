#include "color_scheme.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "zq_webview/glib_ptr.hpp"

namespace zq_webview {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";

struct Follower {
    bool own = false;  // GTK's value before the portal spoke
};

Follower& follower() {
    static Follower f;
    return f;
}

void apply(GVariant* value) {
    // Read wraps the value in a variant once more than ReadOne and SettingChanged do.
    GVariantPtr inner(g_variant_ref(value));
    while (inner && g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_VARIANT))
        inner.reset(g_variant_get_variant(inner.get()));
    if (!inner || !g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_UINT32)) return;
    const bool dark = prefer_dark_for(g_variant_get_uint32(inner.get()), follower().own);
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
}

void on_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                GVariant* parameters, gpointer) {
    const gchar* ns = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
    GVariantPtr owned(value);
    if (g_strcmp0(ns, "org.freedesktop.appearance") == 0 && g_strcmp0(key, "color-scheme") == 0)
        apply(owned.get());
}

void on_read(GObject* source, GAsyncResult* result, gpointer) {
    GErrorPtr error;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, out(error)));
    if (!reply) return;  // no portal, or one without the setting: GTK keeps its own
    GVariant* value = nullptr;
    g_variant_get(reply.get(), "(v)", &value);
    GVariantPtr owned(value);
    apply(owned.get());
}

void on_bus(GObject*, GAsyncResult* result, gpointer) {
    GErrorPtr error;
    // Kept for the life of the process: the subscription lives on it.
    GDBusConnection* bus = g_bus_get_finish(result, out(error));
    if (!bus) return;
    g_dbus_connection_signal_subscribe(bus, kPortal, kSettings, "SettingChanged", kPath, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, on_changed, nullptr, nullptr);
    g_dbus_connection_call(bus, kPortal, kPath, kSettings, "Read",
                           g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"),
                           G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_read,
                           nullptr);
}

}  // namespace

bool prefer_dark_for(unsigned scheme, bool own) {
    switch (scheme) {
        case 1:
            return true;
        case 2:
            return false;
        default:
            return own;
    }
}

void follow_portal_color_scheme() {
    gboolean own = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &own, nullptr);
    follower().own = own;
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, nullptr);
}

}  // namespace zq_webview
