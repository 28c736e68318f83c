#include "zq_desktop/quick_panel/focus.hpp"

#include "shortcuts/log.hpp"

namespace zq_desktop::quick_panel {
namespace {
using detail::log_event;
using detail::LogLevel;
constexpr std::string_view kWindowsTarget = "zq_shell::quick_panel::windows";
constexpr std::string_view kTarget = "zq_shell::quick_panel";
}  // namespace

zq::Status<std::string> activate_window(zq_platform::WindowFocus& focus, NativeWindow window,
                                        NativeWindow inner_focus, std::string_view label) {
    if (window == 0 || !focus.is_window(window)) {
        return zq::fail("Stored " + std::string(label) + " window handle is no longer valid");
    }
    if (focus.is_minimized(window)) focus.restore(window);
    if (!focus.activate(window)) {
        return zq::fail("SetForegroundWindow failed while restoring " + std::string(label));
    }
    if (inner_focus != 0 && inner_focus != window && focus.is_window(inner_focus)) {
        focus.set_keyboard_focus(inner_focus);
        log_event(LogLevel::Debug, kWindowsTarget, "Restored inner keyboard focus HWND",
                  {{"focus_hwnd", inner_focus}, {"label", std::string(label)}});
    }
    log_event(LogLevel::Debug, kWindowsTarget, "Activated window via AttachThreadInput",
              {{"top_hwnd", window}, {"label", std::string(label)}});
    return zq::ok();
}

void ForegroundTracker::capture(zq_platform::WindowFocus& focus,
                                std::optional<NativeWindow> panel) {
    if (!panel) {
        log_event(LogLevel::Warn, kWindowsTarget,
                  "Could not get HWND for quick panel while capturing previous foreground window");
        return;
    }
    auto front = focus.foreground_window();
    if (!front || *front == 0 || *front == *panel) return;
    PreviousForegroundWindow captured{*front, focus.focused_child(*front)};
    {
        std::lock_guard lock(mutex_);
        previous_ = captured;
    }
    log_event(LogLevel::Debug, kWindowsTarget,
              "Captured previous foreground window for quick panel",
              {{"foreground_hwnd", captured.window}, {"focus_hwnd", captured.focus}});
}

zq::Status<std::string> ForegroundTracker::restore_previous_foreground_window(
    zq_platform::WindowFocus& focus) {
    std::optional<PreviousForegroundWindow> taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(previous_);
    }
    if (!taken) return zq::fail(std::string("No previous foreground window captured"));
    return activate_window(focus, taken->window, taken->focus, kPreviousAppLabel);
}

std::optional<PreviousForegroundWindow> ForegroundTracker::captured() const {
    std::lock_guard lock(mutex_);
    return previous_;
}

void ShowClock::mark_shown(std::chrono::steady_clock::time_point at) {
    std::lock_guard lock(mutex_);
    last_shown_at_ = at;
}

std::optional<std::chrono::steady_clock::time_point> ShowClock::last_shown_at() const {
    std::lock_guard lock(mutex_);
    return last_shown_at_;
}

BlurDecision ShowClock::on_blur(std::chrono::steady_clock::time_point now) const {
    auto shown = last_shown_at();
    if (!shown) return {};
    auto elapsed = now > *shown ? now - *shown : std::chrono::nanoseconds::zero();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    if (ms >= kBlurDebounce.count()) return {};
    log_event(LogLevel::Debug, kTarget, "Quick panel blur suppressed (within show debounce window)",
              {{"elapsed_ms", static_cast<std::int64_t>(ms)}});
    return {true, ms};
}

bool should_hide_after_blur(bool focused_again) {
    if (focused_again) {
        log_event(LogLevel::Debug, kTarget,
                  "Quick panel focus returned after blur \u2014 spurious event, not hiding");
        return false;
    }
    log_event(LogLevel::Debug, kTarget, "Quick panel lost focus (verified), hiding");
    return true;
}

}  // namespace zq_desktop::quick_panel
