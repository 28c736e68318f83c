#include "commands/chosen_path.hpp"

#include <glib.h>

#include <memory>

namespace zq_shell::commands {
namespace {

struct GFreeText {
    void operator()(gchar* text) const { g_free(text); }
};
using OwnedText = std::unique_ptr<gchar, GFreeText>;

}  // namespace

zq::Result<std::filesystem::path, std::string> local_path_from_dialog(
    const zq_webview::DialogChoice& choice) {
    if (choice.kind == zq_webview::DialogChoice::Kind::Path)
        return std::filesystem::path(choice.value);
    gchar* host_raw = nullptr;
    GError* error = nullptr;
    OwnedText path(g_filename_from_uri(choice.value.c_str(), &host_raw, &error));
    OwnedText host(host_raw);
    if (!path) {
        std::string text = error && error->message ? error->message : "invalid URI";
        if (error) g_error_free(error);
        return zq::fail(std::move(text));
    }
    if (host && g_ascii_strcasecmp(host.get(), "localhost") != 0)
        return zq::fail("The URI \xe2\x80\x9c" + choice.value +
                        "\xe2\x80\x9d names the host \xe2\x80\x9c" + std::string(host.get()) +
                        "\xe2\x80\x9d, not this computer");
    return std::filesystem::path(path.get());
}

std::string lossy_path_text(const std::filesystem::path& path) {
    const std::string& bytes = path.native();
    if (g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) return bytes;
    OwnedText valid(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())));
    return valid.get();
}

}  // namespace zq_shell::commands
