#pragma once
// The shell's identity and static settings, compiled in and built once at start.

#include <memory>
#include <zq_webview/context.hpp>

#include "morvessa_app/asset_table.hpp"

namespace morvessa_app {

inline constexpr const char* kProductName = "Morvessa";
inline constexpr const char* kVersion = "1.0.0";
inline constexpr const char* kIdentifier = "app.morvessa.desktop";

// Throws when a compiled-in text does not parse; the process entry turns that into exit code 101.
std::shared_ptr<const zq_webview::Context> build_application_context(
    std::shared_ptr<const AssetTable> assets);

zq_webview::PermissionTable build_permission_table();

}  // namespace morvessa_app
