#pragma once
#include <zq_webview/context.hpp>

namespace morvessa_app {

// Verification key of update package signatures (minisign public key: comment line and key line,
// base64 as one text). Only the public half lives here.
inline constexpr const char* kUpdaterPublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQzNFNkI3QjI4M0NFOTlFOQpSV1RwbWM2RHNyZm13eT"
    "RHdEt4cmZoS1FPSUwyOVJxcUl4YXk1NlhPU2N3MFhVRTA3UnhoTU9sZwo=";

// The product's 32 x 32 icon: a rounded tile with transparent corners.
zq_webview::Icon default_window_icon();

}  // namespace morvessa_app
