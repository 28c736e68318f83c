#include "gtk_dialog.hpp"

#include <gtk/gtk.h>

#include <cctype>

#include "gio_handles.hpp"

namespace zq_webview::gtk {
namespace {

// GTK's patterns are case-sensitive; the platform's filters are not ("A.ZIP" is a zip archive).
std::string any_case_pattern(const std::string& extension) {
    std::string pattern = "*.";
    for (unsigned char c : extension) {
        if (std::isalpha(c)) {
            pattern += '[';
            pattern += static_cast<char>(std::tolower(c));
            pattern += static_cast<char>(std::toupper(c));
            pattern += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']') {
            pattern += '[';
            pattern += static_cast<char>(c);
            pattern += ']';
        } else {
            pattern += static_cast<char>(c);
        }
    }
    return pattern;
}

GtkFileChooserAction chooser_action(DialogAction action) {
    switch (action) {
        case DialogAction::SaveFile:
            return GTK_FILE_CHOOSER_ACTION_SAVE;
        case DialogAction::PickFolder:
            return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
        case DialogAction::OpenFile:
            break;
    }
    return GTK_FILE_CHOOSER_ACTION_OPEN;
}

// Lives from show to response; owns the dialog's reference.
struct PendingDialog {
    gio::ObjectPtr<GtkFileChooserNative> dialog;
    DialogCallback done;
    gulong handler = 0;
};

DialogAnswer chosen_item(GtkFileChooser* chooser) {
    gio::ObjectPtr<GFile> file(gtk_file_chooser_get_file(chooser));
    if (!file) return zq::fail(std::string("the dialog gave no item"));
    gio::CharPtr path(g_file_get_path(file.get()));
    if (path) return std::optional(DialogChoice{DialogChoice::Kind::Path, path.get()});
    gio::CharPtr uri(g_file_get_uri(file.get()));
    return std::optional(DialogChoice{DialogChoice::Kind::Url, uri ? uri.get() : ""});
}

void on_response(GtkNativeDialog* native, gint response, gpointer data) {
    std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
    g_signal_handler_disconnect(native, pending->handler);
    DialogAnswer answer = std::optional<DialogChoice>{};
    if (response == GTK_RESPONSE_ACCEPT) answer = chosen_item(GTK_FILE_CHOOSER(native));
    auto done = std::move(pending->done);
    // The dialog is let go once its response has been handled all the way through: its widgets
    // still finish work of their own (the name entry's completion) after this handler.
    g_idle_add(
        [](gpointer dialog) -> gboolean {
            g_object_unref(dialog);
            return G_SOURCE_REMOVE;
        },
        pending->dialog.release());
    pending.reset();
    done(std::move(answer));
}

}  // namespace

void show_native_dialog(DialogRequest request, DialogCallback done) {
    if (gdk_display_get_default() == nullptr) {
        done(zq::fail(std::string("dialog is unavailable: no display")));
        return;
    }
    auto pending = std::make_unique<PendingDialog>();
    pending->dialog.reset(gtk_file_chooser_native_new(
        nullptr, nullptr, chooser_action(request.action), nullptr, nullptr));
    auto* chooser = GTK_FILE_CHOOSER(pending->dialog.get());
    for (const auto& filter : request.filters) {
        GtkFileFilter* f = gtk_file_filter_new();  // floating: the chooser takes it
        gtk_file_filter_set_name(f, filter.name.c_str());
        for (const auto& extension : filter.extensions)
            gtk_file_filter_add_pattern(f, any_case_pattern(extension).c_str());
        gtk_file_chooser_add_filter(chooser, f);
    }
    if (!request.start_folder.empty())
        gtk_file_chooser_set_current_folder(chooser, request.start_folder.c_str());
    if (request.action == DialogAction::SaveFile) {
        // The platform's save dialog asks before replacing a file; GTK's only when told to.
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        if (!request.default_name.empty())
            gtk_file_chooser_set_current_name(chooser, request.default_name.c_str());
    }
    pending->done = std::move(done);
    auto* native = GTK_NATIVE_DIALOG(pending->dialog.get());
    auto* raw = pending.release();
    raw->handler = g_signal_connect(native, "response", G_CALLBACK(on_response), raw);
    gtk_native_dialog_show(native);
}

}  // namespace zq_webview::gtk
