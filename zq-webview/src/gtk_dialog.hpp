#pragma once
// The dialog facility on GTK: GtkFileChooserNative (the desktop's own dialog through the portal
// where there is one), answered through its response signal.

#include "zq_webview/dialog.hpp"

namespace zq_webview::gtk {

// Main thread; returns at once. `done` runs on the main thread when the dialog closes.
void show_native_dialog(DialogRequest request, DialogCallback done);

}  // namespace zq_webview::gtk
