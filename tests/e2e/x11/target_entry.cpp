// A small GTK application for the X11 tests: one text entry in a window. With an argument it owns
// the clipboard with that text. It prints "XID <id>" once its window is shown and "TEXT <text>"
// whenever the entry changes, one line each, so tests can await them.

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>

namespace {

// The tests await these lines as they come: one that cannot reach them is at least reported.
void flush_stdout() {
    if (std::fflush(stdout) != 0) std::perror("zq-e2e-target: stdout");
}

void print_text(GtkEditable* editable, gpointer) {
    std::printf("TEXT %s\n", gtk_entry_get_text(GTK_ENTRY(editable)));
    flush_stdout();
}

gboolean announce(GtkWidget* window, GdkEvent*, gpointer) {
    static bool announced = false;
    if (!announced) {
        announced = true;
        std::printf("XID %lu\n", static_cast<unsigned long>(
                                     gdk_x11_window_get_xid(gtk_widget_get_window(window))));
        flush_stdout();
    }
    return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    gdk_set_allowed_backends("x11");
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "zq-e2e-target");
    gtk_window_set_default_size(GTK_WINDOW(window), 320, 80);
    gtk_window_move(GTK_WINDOW(window), 40, 40);
    GtkWidget* entry = gtk_entry_new();
    gtk_container_add(GTK_CONTAINER(window), entry);
    g_signal_connect(entry, "changed", G_CALLBACK(print_text), nullptr);
    g_signal_connect(window, "map-event", G_CALLBACK(announce), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    if (argc > 1) {
        gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), argv[1], -1);
    }
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(entry);
    gtk_main();
    return 0;
}
