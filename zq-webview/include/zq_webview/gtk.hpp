#pragma once
// The real backend: GTK 3 windows hosting WebKitGTK 4.1 webviews. Needs a display.

#include <filesystem>
#include <memory>

#include "zq_webview/backend.hpp"
#include "zq_webview/context.hpp"

namespace zq_webview {

struct GtkOptions {
    // Where the shared web context keeps local storage; empty = ephemeral.
    std::filesystem::path data_dir;
    // Lets WebKitWebDriver drive the webviews; only for tests.
    bool allow_automation = false;
};

// Whether GL can run on a GPU here: a DRI render node ("renderD…") in `dri_dir`. Without one,
// Mesa draws GL on the CPU, and the web views paint without GL compositing (see GtkBackend).
bool has_gpu_render_node(const std::filesystem::path& dri_dir = "/dev/dri");

// Fails when no display can be opened.
zq::Result<std::shared_ptr<Backend>, std::string> make_gtk_backend(
    std::shared_ptr<const Context> context, GtkOptions options);

}  // namespace zq_webview
