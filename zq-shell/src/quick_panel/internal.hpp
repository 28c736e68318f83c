#pragma once
// What the quick panel's source files share: the managed states, installed on first use.

#include <memory>
#include <string>
#include <zq_webview/app.hpp>

#include "quick_panel/quick_panel.hpp"

namespace zq_shell::quick_panel::detail {

// Every facility the platform leaves unset becomes a stand-in that reports `reason`.
void fill_missing_facilities(QuickPanelPlatform& platform, const std::string& reason);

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
