#pragma once
// What the quick panel's source files share: the managed states, installed on first use.

#include <memory>
#include <string>
#include <zq_webview/app.hpp>

#include "quick_panel/quick_panel.hpp"

namespace zq_shell::quick_panel::detail {

// Every facility the platform leaves unset becomes a stand-in that reports `reason`.
void fill_missing_facilities(QuickPanelPlatform& platform, const std::string& reason);

// Monitors keep the geometry's physical bounds but take their scale factor from the toolkit,
// which knows the desktop's scaling (GDK_SCALE, the desktop's settings); X11 itself does not.
// Queried on the main thread only, as placement is.
std::shared_ptr<zq_platform::DisplayGeometry> with_toolkit_scale(
    std::shared_ptr<zq_platform::DisplayGeometry> geometry,
    std::shared_ptr<zq_webview::Backend> toolkit);

inline std::shared_ptr<QuickPanelServices> services_of(zq_webview::App& app) {
    if (auto services = app.state<QuickPanelServices>()) return services;
    ensure_quick_panel_state(app);
    return app.state<QuickPanelServices>();
}

template <class S>
std::shared_ptr<S> state_of(zq_webview::App& app) {
    if (auto s = app.state<S>()) return s;
    ensure_quick_panel_state(app);
    return app.state<S>();
}

}  // namespace zq_shell::quick_panel::detail
