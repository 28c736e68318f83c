#pragma once
// The application the quick panel works for: captured when a show is prepared, given the focus back
// at most once, and the rule that tells a real loss of focus from the one the panel's own
// appearance causes.

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <zq/result.hpp>
#include <zq_platform/foreground.hpp>

namespace zq_desktop::quick_panel {

using zq_platform::NativeWindow;

struct PreviousForegroundWindow {
    NativeWindow window = 0;
    NativeWindow focus = 0;  // the focused child inside it; 0 when none
    friend bool operator==(const PreviousForegroundWindow&,
                           const PreviousForegroundWindow&) = default;
};

inline constexpr std::string_view kPreviousAppLabel = "previous app";
inline constexpr std::string_view kQuickPanelLabel = "quick panel";

// Brings `window` to the front, restoring it first when minimised, then the inner focus.
zq::Status<std::string> activate_window(zq_platform::WindowFocus& focus, NativeWindow window,
                                        NativeWindow inner_focus, std::string_view label);

class ForegroundTracker {
  public:
    // Remembers the window in front unless it is the panel itself (or nothing is in front); an
    // earlier capture then stays. `panel` is none when the panel's own handle is unknown.
    void capture(zq_platform::WindowFocus& focus, std::optional<NativeWindow> panel);
    // Takes the capture (so it is restored at most once) and activates it.
    zq::Status<std::string> restore_previous_foreground_window(zq_platform::WindowFocus& focus);

    std::optional<PreviousForegroundWindow> captured() const;

  private:
    mutable std::mutex mutex_;
    std::optional<PreviousForegroundWindow> previous_;
};

// A loss of focus this soon after the latest show preparation is the panel's own doing.
inline constexpr std::chrono::milliseconds kBlurDebounce{300};
// How long a loss of focus must last before the panel hides.
inline constexpr std::chrono::milliseconds kBlurVerifyDelay{100};

struct BlurDecision {
    bool suppressed = false;      // within the debounce: do nothing
    std::int64_t elapsed_ms = 0;  // meaningful when suppressed
};

class ShowClock {
  public:
    void mark_shown(std::chrono::steady_clock::time_point at);
    std::optional<std::chrono::steady_clock::time_point> last_shown_at() const;

    // What the panel's blur handler does at `now`; logs the suppression.
    BlurDecision on_blur(std::chrono::steady_clock::time_point now) const;

  private:
    mutable std::mutex mutex_;
    std::optional<std::chrono::steady_clock::time_point> last_shown_at_;
};

// After the verification delay: hide only when the focus did not come back. Logs the outcome.
bool should_hide_after_blur(bool focused_again);

}  // namespace zq_desktop::quick_panel
