#include "zq_desktop/quick_panel/availability.hpp"

#include "shortcuts/log.hpp"

namespace zq_desktop::quick_panel {

std::string_view availability_wire_name(ModifierDoubleTapAvailability availability) {
    switch (availability) {
        case ModifierDoubleTapAvailability::Supported:
            return "supported";
        case ModifierDoubleTapAvailability::AccessibilityPermissionRequired:
            return "accessibility_permission_required";
        case ModifierDoubleTapAvailability::UnsupportedDisplaySession:
            return "unsupported_display_session";
    }
    return "supported";
}

ModifierDoubleTapAvailability double_tap_availability(const zq::Status<std::string>& x11_session) {
    return x11_session ? ModifierDoubleTapAvailability::Supported
                       : ModifierDoubleTapAvailability::UnsupportedDisplaySession;
}

bool quick_panel_uses_compositor_shortcuts(const zq::Status<std::string>& x11_session,
                                           bool wayland_session) {
    bool compositor_managed = !x11_session && wayland_session;
    detail::log_event(detail::LogLevel::Debug, "zq_shell::commands::quick_panel",
                      "Resolved quick panel shortcut backend",
                      {{"compositor_managed", compositor_managed}});
    return compositor_managed;
}

}  // namespace zq_desktop::quick_panel
