#include <array>
#include <utility>

#include "zq_webview/context.hpp"

namespace zq_webview {

std::string mime_type_for(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".wasm", "application/wasm"},
        {".txt", "text/plain; charset=utf-8"},
    }};
    for (auto [ext, type] : kTypes)
        if (key.size() >= ext.size() && key.substr(key.size() - ext.size()) == ext)
            return std::string(type);
    return "application/octet-stream";
}

std::optional<Asset> resolve_page_request(const AssetSource& assets, std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    std::string key = path.empty() ? std::string("/index.html") : "/" + std::string(path);
    // A client-side route or a missing file still gets a page: the router decides what it shows.
    const std::string candidates[] = {key, key + ".html", key + "/index.html", "/index.html"};
    for (const auto& candidate : candidates) {
        if (auto bytes = assets.get(candidate))
            return Asset{candidate, std::move(*bytes), mime_type_for(candidate)};
    }
    return std::nullopt;
}

}  // namespace zq_webview
