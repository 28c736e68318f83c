#include "morvessa_app/application_context.hpp"

#include <boost/json.hpp>
#include <boost/url/parse.hpp>
#include <stdexcept>

#include "app_icon.hpp"

namespace morvessa_app {

namespace {

void require_url(const char* text) {
    if (!boost::urls::parse_absolute_uri(text))
        throw std::runtime_error(std::string("invalid compiled-in URL: ") + text);
}

void require_semver(const std::string& text) {
    // major.minor.patch with digits only; enough for the compiled-in version.
    int parts = 0;
    size_t start = 0;
    for (;;) {
        auto end = text.find('.', start);
        auto piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (piece.empty() || piece.find_first_not_of("0123456789") != std::string::npos)
            throw std::runtime_error("invalid compiled-in version: " + text);
        ++parts;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (parts != 3) throw std::runtime_error("invalid compiled-in version: " + text);
}

zq_webview::WindowDefinition main_window() {
    zq_webview::WindowDefinition w;
    w.label = "main";
    w.url = "index.html";
    w.title = kProductName;
    w.width = 800;
    w.height = 600;
    w.min_width = 900;  // larger than the width on purpose: the window opens 900 wide
    w.min_height = 600;
    w.visible = false;  // revealed when its page reports ready
    w.decorations = true;
    w.transparent = true;
    w.resizable = true;
    w.focus = true;
    w.devtools = false;
    return w;
}

}  // namespace

std::shared_ptr<const zq_webview::Context> build_application_context(
    std::shared_ptr<const AssetTable> assets) {
    auto context = std::make_shared<zq_webview::Context>();
    context->product_name = kProductName;
    context->version = kVersion;
    context->identifier = kIdentifier;
    context->windows.push_back(main_window());

    require_url("http://localhost:1420");  // the development front end; never contacted here

    const char* primary = "https://releases.morvessa.app/stable.json?from={{current_version}}";
    const char* fallback = "https://morvessa.github.io/Morvessa/stable.json";
    // Held as JSON texts: the placeholder's braces are no valid URL until the updater fills it in.
    context->plugins = boost::json::object{
        {"updater", boost::json::object{{"endpoints", boost::json::array{primary, fallback}},
                                        {"pubkey", kUpdaterPublicKey}}}};

    require_semver(kVersion);
    context->permissions =
        std::make_shared<const zq_webview::PermissionTable>(build_permission_table());
    context->assets = std::move(assets);
    context->default_icon = default_window_icon();
    return context;
}

}  // namespace morvessa_app
