#include "gio_opener.hpp"

#include <gio/gio.h>

#include <filesystem>

#include "gio_handles.hpp"

namespace zq_webview::gio {
namespace {

namespace fs = std::filesystem;

// GIO wants absolute paths; a relative one means the process's current folder.
std::string absolute_text(const std::string& path) {
    std::error_code ec;
    auto absolute = fs::absolute(fs::path(path), ec);
    return ec ? path : absolute.string();
}

// The file URI of a path, escaped as GIO does it: a blank or "#" in a folder name stays part of
// the path instead of ending it.
zq::Result<CharPtr, std::string> file_uri(const std::string& path) {
    GError* raw = nullptr;
    CharPtr uri(g_filename_to_uri(absolute_text(path).c_str(), nullptr, &raw));
    auto error = take(raw);
    if (!uri) return zq::fail(message(error));
    return uri;
}

}  // namespace

zq::Status<std::string> open_with_default_handler(const std::string& path) {
    auto uri = file_uri(path);
    if (!uri) return zq::fail(std::move(uri).error());
    GError* raw = nullptr;
    const bool launched = g_app_info_launch_default_for_uri(uri->get(), nullptr, &raw);
    auto error = take(raw);
    if (!launched) return zq::fail(message(error));
    return zq::ok();
}

zq::Status<std::string> reveal_in_file_manager(const std::string& path) {
    auto uri = file_uri(path);
    if (!uri) return zq::fail(std::move(uri).error());

    GError* raw = nullptr;
    ObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    auto bus_error = take(raw);
    if (bus) {
        GVariantBuilder items;
        g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
        g_variant_builder_add(&items, "s", uri->get());
        raw = nullptr;
        VariantPtr reply(g_dbus_connection_call_sync(
            bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
            "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &items, ""),
            nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw));
        auto call_error = take(raw);
        if (reply) return zq::ok();
    }
    // No file manager that selects items: its folder is the next best thing.
    fs::path item(absolute_text(path));
    if (!item.has_filename()) item = item.parent_path();  // "/a/b/" names the folder b
    return open_with_default_handler(item.parent_path().string());
}

}  // namespace zq_webview::gio
