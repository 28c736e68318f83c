// The quick panel's toggle bindings with the system-wide shortcut facility.

#include <zq_desktop/shortcuts/bindings.hpp>
#include <zq_desktop/shortcuts/settings_update.hpp>

#include "quick_panel/internal.hpp"

namespace zq_shell::quick_panel {

namespace sc = zq_desktop::shortcuts;
using detail::services_of;
using detail::state_of;

std::unique_ptr<sc::ShortcutRegistry> make_quick_panel_registry(zq_webview::App& app) {
    auto services = services_of(app);
    return std::make_unique<sc::PluginShortcutRegistry>(
        services->platform.shortcuts, [&app] { request_quick_panel_toggle(app); },
        services->platform.now);
}

void register_quick_panel_shortcuts(zq_webview::App& app,
                                    const sc::KeyboardShortcutMap& shortcuts) {
    auto registry = make_quick_panel_registry(app);
    auto registered =
        sc::register_startup_shortcuts(*registry, sc::resolve_quick_panel_shortcuts(shortcuts));
    state_of<CurrentShortcuts>(app)->replace(std::move(registered));
}

}  // namespace zq_shell::quick_panel
