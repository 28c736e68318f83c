#include "zq_desktop/quick_panel/panel.hpp"

#include <cstdlib>

#include "shortcuts/log.hpp"

namespace zq_desktop::quick_panel {
namespace {

using detail::log_event;
using detail::LogLevel;

constexpr std::string_view kTarget = "zq_shell::quick_panel";
constexpr std::string_view kWindowsTarget = "zq_shell::quick_panel::windows";

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool is_valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (int k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n;
    }
    return true;
}

}  // namespace

void toggle_quick_panel(QuickPanelContext& context) {
    if (auto* window = context.find_window(); window && window->is_visible()) {
        close_quick_panel(context);
        return;
    }
    show_quick_panel(context);
}

void show_quick_panel(QuickPanelContext& context) {
    auto* window = context.find_window();
    if (!window) {
        log_event(LogLevel::Warn, kTarget,
                  "Quick panel not pre-created, creating inline (may activate app)");
        context.pre_create();
        window = context.find_window();
        if (!window) return;
    }
    context.tracker.capture(context.focus, window->native_handle());

    auto [w, h] = kCollapsedPanelSize;
    auto position = compute_quick_panel_position(context.placement, context.geometry, w, h);
    log_event(LogLevel::Info, kTarget, "Preparing quick panel window position",
              {{"panel_x", position.x}, {"panel_y", position.y}});
    if (auto sized = window->set_size(kCollapsedPanelSize); !sized) {
        log_event(LogLevel::Warn, kTarget, "Failed to reset quick panel size",
                  {{"error", sized.error()}});
    }
    if (auto moved = window->set_position(position); moved) {
        context.placement.remember_quick_panel_anchor(position);
    } else {
        log_event(LogLevel::Warn, kTarget, "Failed to set quick panel position",
                  {{"error", moved.error()}});
    }
    context.show_clock.mark_shown(context.now());
    if (auto emitted = window->emit_prepare_show(); !emitted) {
        log_event(LogLevel::Warn, kTarget, "Failed to emit prepare-show event to quick panel",
                  {{"error", emitted.error()}});
    }
}

// The application that had the focus gets it back before the panel goes: unmapping the focused
// panel first leaves the X focus on nothing until the window manager or the activation moves it,
// and every key pressed meanwhile is dropped, the toggle chord that should show the panel again
// included.
void close_quick_panel(QuickPanelContext& context) {
    if (auto restored = context.tracker.restore_previous_foreground_window(context.focus);
        !restored) {
        log_event(LogLevel::Debug, kTarget,
                  "Quick panel dismiss could not restore previous foreground window",
                  {{"error", restored.error()}});
    }
    if (auto* window = context.find_window()) window->hide();
}

void show_and_focus_quick_panel(QuickPanelContext& context) {
    auto* window = context.find_window();
    if (!window) return;
    window->show();
    auto handle = window->native_handle();
    if (!handle) {
        log_event(LogLevel::Warn, kWindowsTarget, "Could not get HWND for quick panel");
        return;
    }
    (void)activate_window(context.focus, *handle, 0, kQuickPanelLabel);
}

void apply_quick_panel_layout(QuickPanelContext& context, double scale, bool preview_expanded) {
    auto* window = context.find_window();
    if (!window) return;
    auto plan =
        plan_quick_panel_layout(context.placement, context.geometry, scale, preview_expanded);
    if (auto sized = window->set_size(plan.size); !sized) {
        log_event(LogLevel::Warn, kTarget, "Failed to update quick panel size",
                  {{"error", sized.error()},
                   {"preview_expanded", preview_expanded},
                   {"scale", scale},
                   {"display_width", plan.size.width},
                   {"height", plan.size.height}});
    }
    if (auto moved = window->set_position(plan.position); moved) {
        context.placement.remember_quick_panel_anchor(plan.anchor_to_remember);
    } else {
        log_event(LogLevel::Warn, kTarget, "Failed to update quick panel position",
                  {{"error", moved.error()},
                   {"preview_expanded", preview_expanded},
                   {"scale", scale},
                   {"window_x", plan.position.x},
                   {"side", plan.shifted_left}});
    }
}

QuickPanelExpandSide resolve_quick_panel_expand_side(QuickPanelContext& context, double scale) {
    return decide_expansion(context.placement, context.geometry, scale).side;
}

bool quick_panel_blur_needs_verification(QuickPanelContext& context) {
    return !context.show_clock.on_blur(context.now()).suppressed;
}

std::optional<std::chrono::steady_clock::time_point> quick_panel_last_shown_at(
    QuickPanelContext& context) {
    return context.show_clock.last_shown_at();
}

bool is_development_env() {
    const char* value = std::getenv("MORVESSA_ENV");
    if (!value || !is_valid_utf8(value)) return false;
    return equals_ignoring_ascii_case(value, "development") ||
           equals_ignoring_ascii_case(value, "dev");
}

}  // namespace zq_desktop::quick_panel
