// A small GTK application that copies, as a user's application does: it owns the CLIPBOARD with
// text, a generated PNG image or a file list, prints "COPIED" once it does, and keeps serving the
// selection until it is ended.
//
//   zq-e2e-copy-source text "some text"
//   zq-e2e-copy-source image 64x32
//   zq-e2e-copy-source files file:///tmp/a.txt file:///tmp/b.txt

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string uri_list;

void serve_uris(GtkClipboard*, GtkSelectionData* data, guint, gpointer) {
    gtk_selection_data_set(data, gdk_atom_intern_static_string("text/uri-list"), 8,
                           reinterpret_cast<const guchar*>(uri_list.data()),
                           static_cast<gint>(uri_list.size()));
}

void clear_uris(GtkClipboard*, gpointer) {}

gboolean announce(gpointer) {
    std::printf("COPIED\n");
    if (std::fflush(stdout) != 0) std::perror("zq-e2e-copy-source: stdout");
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    gdk_set_allowed_backends("x11");
    gtk_init(&argc, &argv);
    if (argc < 3) {
        (void)std::fprintf(stderr, "usage: zq-e2e-copy-source text|image|files VALUE...\n");
        return 2;
    }
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    const std::string kind = argv[1];
    if (kind == "text") {
        gtk_clipboard_set_text(clipboard, argv[2], -1);
    } else if (kind == "image") {
        char* rest = nullptr;
        const long width = std::strtol(argv[2], &rest, 10);
        const long height = rest && *rest == 'x' ? std::strtol(rest + 1, nullptr, 10) : 0;
        if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return 2;
        GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, static_cast<int>(width),
                                          static_cast<int>(height));
        gdk_pixbuf_fill(image, 0x3366ccff);
        gtk_clipboard_set_image(clipboard, image);  // offered as image/png among others
        g_object_unref(image);
    } else if (kind == "files") {
        for (int i = 2; i < argc; ++i) uri_list += std::string(argv[i]) + "\r\n";
        static const GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
        gtk_clipboard_set_with_data(clipboard, targets, 1, serve_uris, clear_uris, nullptr);
    } else {
        return 2;
    }
    g_idle_add(announce, nullptr);
    gtk_main();
    return 0;
}
