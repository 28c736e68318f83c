#pragma once
// WebKitGTK answers `prefers-color-scheme` from GTK's gtk-application-prefer-dark-theme, which
// GTK 3 never sets from the desktop's style. This follows the desktop portal's
// org.freedesktop.appearance color-scheme instead: 1 (prefer dark) sets it, 2 (prefer light)
// clears it, and 0 (no preference) gives GTK its own value back. Without a portal nothing changes.

namespace zq_webview {

// Main thread, once GTK is initialised. Asynchronous: never blocks start-up.
void follow_portal_color_scheme();

// The value to give GTK for a portal color-scheme; `own` is GTK's value from before.
bool prefer_dark_for(unsigned scheme, bool own);

}  // namespace zq_webview
