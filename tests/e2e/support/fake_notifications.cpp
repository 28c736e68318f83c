// A stand-in notification server for tests: owns org.freedesktop.Notifications on the session
// bus, prints one line per call on standard output and takes commands on standard input.
//
//   out: "ready"                          once the name is owned
//   out: "notify <id> <summary>\t<body>"  for each Notify (<id> is the server's id)
//   out: "close <id>"                     for each CloseNotification
//   in:  "activate <id>"                  emits ActionInvoked(<id>, "default")
//   in:  "dismiss <id>"                   emits NotificationClosed(<id>, 2)
#include <gio/gio.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The test reads this output as it comes: a line that cannot reach it is at least reported.
void flush_stdout() {
    if (std::fflush(stdout) != 0) std::perror("fake-notifications: stdout");
}

const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";

GDBusConnection* g_connection = nullptr;
guint32 g_next_id = 1;

void emit(const char* signal, GVariant* args) {
    if (!g_connection) return;
    g_dbus_connection_emit_signal(g_connection, nullptr, "/org/freedesktop/Notifications",
                                  "org.freedesktop.Notifications", signal, args, nullptr);
    g_dbus_connection_flush_sync(g_connection, nullptr, nullptr);
}

void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
    if (g_strcmp0(method, "GetCapabilities") == 0) {
        const gchar* caps[] = {"actions", "body", nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
    } else if (g_strcmp0(method, "GetServerInformation") == 0) {
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(ssss)", "zq-fake-notifications", "morvessa", "1", "1.2"));
    } else if (g_strcmp0(method, "Notify") == 0) {
        const gchar* app = nullptr;
        guint32 replaces = 0;
        const gchar* icon = nullptr;
        const gchar* summary = nullptr;
        const gchar* body = nullptr;
        g_variant_get(parameters, "(&su&s&s&sasa{sv}i)", &app, &replaces, &icon, &summary, &body,
                      nullptr, nullptr, nullptr);
        const guint32 id = replaces != 0 ? replaces : g_next_id++;
        std::printf("notify %u %s\t%s\n", id, summary, body);
        flush_stdout();
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
    } else if (g_strcmp0(method, "CloseNotification") == 0) {
        guint32 id = 0;
        g_variant_get(parameters, "(u)", &id);
        std::printf("close %u\n", id);
        flush_stdout();
        g_dbus_method_invocation_return_value(invocation, nullptr);
        emit("NotificationClosed", g_variant_new("(uu)", id, 3u));
    } else {
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

const GDBusInterfaceVTable kVTable = {on_call, nullptr, nullptr, {}};

// The id in a command line such as "activate 7", if the line is that command.
std::optional<unsigned> id_after(std::string_view command, std::string_view line) {
    if (!line.starts_with(command)) return std::nullopt;
    line.remove_prefix(command.size());
    const auto digits = line.find_first_not_of(" \t");
    if (digits == std::string_view::npos) return std::nullopt;
    unsigned id = 0;
    if (std::from_chars(line.data() + digits, line.data() + line.size(), id).ec != std::errc{})
        return std::nullopt;
    return id;
}

gboolean on_stdin(GIOChannel* channel, GIOCondition, gpointer loop) {
    gchar* line = nullptr;
    if (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return FALSE;
    }
    if (auto id = id_after("activate", line)) {
        emit("ActionInvoked", g_variant_new("(us)", *id, "default"));
    } else if (auto id = id_after("dismiss", line)) {
        emit("NotificationClosed", g_variant_new("(uu)", *id, 2u));
    }
    g_free(line);
    return TRUE;
}

}  // namespace

int main() {
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_stdin, loop);
    g_bus_own_name(
        G_BUS_TYPE_SESSION, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection* connection, const gchar*, gpointer data) {
            auto* node = static_cast<GDBusNodeInfo*>(data);
            g_connection = connection;
            g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications",
                                              node->interfaces[0], &kVTable, nullptr, nullptr,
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
