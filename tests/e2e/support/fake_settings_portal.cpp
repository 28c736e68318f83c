// A stand-in desktop portal for tests: answers org.freedesktop.portal.Settings for
// org.freedesktop.appearance color-scheme (argv[1], default 0) and changes it when told through
// org.zq.Test.SetColorScheme(u), sending SettingChanged. Prints "ready" once the name is owned.
#include <gio/gio.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// The test reads this output as it comes: a line that cannot reach it is at least reported.
void flush_stdout() {
    if (std::fflush(stdout) != 0) std::perror("fake-settings-portal: stdout");
}

const char* kIntrospection = R"xml(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
  </interface>
  <interface name="org.zq.Test">
    <method name="SetColorScheme"><arg type="u" direction="in"/></method>
  </interface>
</node>)xml";

guint32 scheme = 0;

void on_call(GDBusConnection* connection, const gchar*, const gchar* path, const gchar*,
             const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
             gpointer) {
    if (g_strcmp0(method, "SetColorScheme") == 0) {
        g_variant_get(parameters, "(u)", &scheme);
        g_dbus_connection_emit_signal(connection, nullptr, path, "org.freedesktop.portal.Settings",
                                      "SettingChanged",
                                      g_variant_new("(ssv)", "org.freedesktop.appearance",
                                                    "color-scheme", g_variant_new_uint32(scheme)),
                                      nullptr);
        g_dbus_method_invocation_return_value(invocation, nullptr);
        return;
    }
    const gchar* ns = nullptr;
    const gchar* key = nullptr;
    g_variant_get(parameters, "(&s&s)", &ns, &key);
    if (g_strcmp0(ns, "org.freedesktop.appearance") != 0 || g_strcmp0(key, "color-scheme") != 0) {
        g_dbus_method_invocation_return_dbus_error(
            invocation, "org.freedesktop.portal.Error.NotFound", "Requested setting not found");
        return;
    }
    GVariant* value = g_variant_new_uint32(scheme);
    // Read wraps the value once more than ReadOne, as the real portal does.
    if (g_strcmp0(method, "Read") == 0) value = g_variant_new_variant(value);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
}

const GDBusInterfaceVTable kVTable = {on_call, nullptr, nullptr, {}};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        const std::string_view number = argv[1];
        if (std::from_chars(number.data(), number.data() + number.size(), scheme).ec !=
            std::errc{}) {
            g_printerr("fake-settings-portal: the colour scheme is not a number: %s\n", argv[1]);
            return 2;
        }
    }
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_bus_own_name(
        G_BUS_TYPE_SESSION, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection* connection, const gchar*, gpointer data) {
            auto* node = static_cast<GDBusNodeInfo*>(data);
            for (int i = 0; node->interfaces[i]; ++i)
                g_dbus_connection_register_object(connection, "/org/freedesktop/portal/desktop",
                                                  node->interfaces[i], &kVTable, nullptr, nullptr,
                                                  nullptr);
        },
        [](GDBusConnection*, const gchar*, gpointer) {
            std::puts("ready");
            flush_stdout();
        },
        [](GDBusConnection*, const gchar*, gpointer l) {
            g_main_loop_quit(static_cast<GMainLoop*>(l));
        },
        info, nullptr);
    g_main_loop_run(loop);
    return 0;
}
