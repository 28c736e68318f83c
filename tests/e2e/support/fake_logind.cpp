// A stand-in logind for tests: owns org.freedesktop.login1 on the session bus it is started on (a
// test's private bus) and sends Manager.PrepareForSleep when told on standard input:
//   "sleep"  -> PrepareForSleep(true)      "resume" -> PrepareForSleep(false)
//   "rogue"  -> PrepareForSleep(false) from another connection that does not own the name
// Prints "ready" once the name is owned and "sent" after each signal has been flushed.
#include <gio/gio.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The test reads this output as it comes: a line that cannot reach it is at least reported.
void flush_stdout() {
    if (std::fflush(stdout) != 0) std::perror("fake-logind: stdout");
}

const char* kIntrospection = R"xml(<node>
  <interface name="org.freedesktop.login1.Manager">
    <signal name="PrepareForSleep"><arg type="b"/></signal>
  </interface>
</node>)xml";

GDBusConnection* owner = nullptr;

void send(GDBusConnection* connection, bool start) {
    g_dbus_connection_emit_signal(connection, nullptr, "/org/freedesktop/login1",
                                  "org.freedesktop.login1.Manager", "PrepareForSleep",
                                  g_variant_new("(b)", start), nullptr);
    g_dbus_connection_flush_sync(connection, nullptr, nullptr);
    std::puts("sent");
    flush_stdout();
}

gboolean on_stdin(GIOChannel* channel, GIOCondition, gpointer loop) {
    gchar* line = nullptr;
    if (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
    }
    std::string command = g_strstrip(line);
    g_free(line);
    if (command == "sleep") {
        send(owner, true);
    } else if (command == "resume") {
        send(owner, false);
    } else if (command == "rogue") {
        // A private second connection: the shared one is the owner's.
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        GDBusConnection* rogue = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        g_free(address);
        if (rogue) {
            send(rogue, false);
            g_object_unref(rogue);
        }
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main() {
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_stdin, loop);
    g_bus_own_name(
        G_BUS_TYPE_SESSION, "org.freedesktop.login1", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection* connection, const gchar*, gpointer data) {
            owner = connection;
            auto* node = static_cast<GDBusNodeInfo*>(data);
            static const GDBusInterfaceVTable vtable = {nullptr, nullptr, nullptr, {}};
            g_dbus_connection_register_object(connection, "/org/freedesktop/login1",
                                              node->interfaces[0], &vtable, nullptr, nullptr,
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
