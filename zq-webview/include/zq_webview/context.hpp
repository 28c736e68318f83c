#pragma once
// The compiled-in application context as the framework reads it: identity, window definitions,
// the per-window permission table of the framework's facilities, and the page assets.

#include <boost/json/value.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zq_webview/app.hpp"
#include "zq_webview/permissions.hpp"

namespace zq_webview {

// The page protocol answers every request from one of these.
class AssetSource {
  public:
    virtual ~AssetSource() = default;
    // Decompressed bytes of the asset at `key` ("/index.html"), or none.
    virtual std::optional<std::string> get(std::string_view key) const = 0;
};

struct Asset {
    std::string key;  // the key that answered after the fallbacks
    std::string bytes;
    std::string mime_type;
};

// Resolves a request path with the page fallbacks: "" → index.html; then the key, the key with
// ".html", with "/index.html", and finally "/index.html". None only when even that is missing.
std::optional<Asset> resolve_page_request(const AssetSource& assets, std::string_view path);

std::string mime_type_for(std::string_view key);

struct Icon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;  // rows from the top
};

struct Context {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowDefinition> windows;
    boost::json::value plugins;  // facility settings, e.g. {"updater": {...}}
    std::shared_ptr<const PermissionTable> permissions;
    std::shared_ptr<const AssetSource> assets;
    Icon default_icon;

    const WindowDefinition* window(std::string_view label) const {
        for (const auto& w : windows)
            if (w.label == label) return &w;
        return nullptr;
    }
};

// Our page scheme: pages load from "zq://localhost/<path>".
inline constexpr std::string_view kScheme = "zq";
inline constexpr std::string_view kOrigin = "zq://localhost";

}  // namespace zq_webview
