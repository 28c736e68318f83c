#pragma once
// Whether the X11 facilities (global shortcuts, key state, synthetic keys, the foreground window,
// the pointer and monitors) can work in this session. A Wayland-only session or a missing DISPLAY
// makes every open_x11_* function fail with the same explanation instead of crashing.

#include <string>
#include <zq/result.hpp>

namespace zq_platform::x11 {

// Succeeds when an X display can be opened (display_name null: $DISPLAY); otherwise the reason.
zq::Status<std::string> x11_session_available(const char* display_name = nullptr);

}  // namespace zq_platform::x11
