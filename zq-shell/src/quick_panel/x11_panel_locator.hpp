#pragma once
// Finds the panel window's X11 id: the top-level window of this process titled "Quick Panel". The
// webview layer does not hand out native handles, and the id is what the focus facility compares
// and activates. Kept apart so that Xlib's macros stay out of the rest of the shell.

#include <functional>
#include <optional>
#include <string>
#include <zq_platform/foreground.hpp>

namespace zq_shell::quick_panel::detail {

// None when no X display opens. A found id is kept while it still names our panel.
std::function<std::optional<zq_platform::NativeWindow>()> make_x11_panel_locator(std::string title);

}  // namespace zq_shell::quick_panel::detail
