#pragma once
// What the settings page is told about the platform: whether a modifier double tap can be observed
// and whether activation shortcuts belong in the desktop compositor's settings.

#include <string>
#include <string_view>
#include <zq/result.hpp>

namespace zq_desktop::quick_panel {

enum class ModifierDoubleTapAvailability {
    Supported,
    AccessibilityPermissionRequired,
    UnsupportedDisplaySession,
};
std::string_view availability_wire_name(ModifierDoubleTapAvailability availability);

// `x11_session` is the X11 facilities' availability (an error text when there is no X display).
ModifierDoubleTapAvailability double_tap_availability(const zq::Status<std::string>& x11_session);

// True only in a Wayland session without X11, where no client can grab keys for the whole desktop
// and the compositor must own the shortcuts. Logs the decision.
bool quick_panel_uses_compositor_shortcuts(const zq::Status<std::string>& x11_session,
                                           bool wayland_session);

}  // namespace zq_desktop::quick_panel
