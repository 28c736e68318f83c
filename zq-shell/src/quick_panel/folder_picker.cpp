// The settings pages' folder picker. Toolkit dialogs belong to the toolkit's thread: the picker
// runs modally there (its own nested loop keeps the windows alive) while the command waits.

#include <gtk/gtk.h>

#include <zq_webview/backend.hpp>
#include <zq_webview/main_thread.hpp>

#include "quick_panel/folder_picker.hpp"

namespace zq_shell::quick_panel {
namespace {

struct Picked {
    bool ok = true;
    std::optional<std::string> path;  // none: cancelled
    std::string error;
};

Picked pick_folder_on_main_thread() {
    if (gdk_display_get_default() == nullptr) {
        return {false, std::nullopt, "folder dialog is unavailable: no display"};
    }
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
    const gint response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog));
    Picked picked;
    if (response == GTK_RESPONSE_ACCEPT) {
        GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
        gchar* path = file ? g_file_get_path(file) : nullptr;
        if (!path) {
            gchar* uri = file ? g_file_get_uri(file) : nullptr;
            picked = {
                false, std::nullopt,
                std::string("selected path is not a local directory: ") + (uri ? uri : "no file")};
            g_free(uri);
        } else if (!g_utf8_validate(path, -1, nullptr)) {
            gchar* shown = g_utf8_make_valid(path, -1);
            picked = {false, std::nullopt,
                      std::string("selected directory path is not valid UTF-8: ") + shown};
            g_free(shown);
        } else {
            picked.path = std::string(path);
        }
        g_free(path);
        if (file) g_object_unref(file);
    }
    g_object_unref(dialog);
    return picked;
}

}  // namespace

boost::asio::awaitable<zq::Result<std::optional<std::string>, std::string>> pick_folder(
    zq_webview::App& app) {
    using R = zq::Result<std::optional<std::string>, std::string>;
    Picked picked;
    std::string failure;
    try {
        picked = co_await zq_webview::run_on_main(app.backend(), &pick_folder_on_main_thread);
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown failure";
    }
    if (!failure.empty()) co_return R(zq::fail("folder dialog task failed to join: " + failure));
    if (!picked.ok) co_return R(zq::fail(std::move(picked.error)));
    co_return R(std::move(picked.path));
}

}  // namespace zq_shell::quick_panel
