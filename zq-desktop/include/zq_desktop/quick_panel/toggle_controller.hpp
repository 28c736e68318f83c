#pragma once
// What a quick panel toggle request does before the panel's page is ready: queued until then, two
// queued requests cancel each other, dropped while the panel is switched off.

#include <functional>
#include <mutex>
#include <string>
#include <zq/result.hpp>

namespace zq_desktop::quick_panel {

struct ToggleFlags {
    bool initialized = false;     // set-up (or the enable command) has said whether it is on
    bool enabled = false;         // the quick panel feature is switched on
    bool frontend_ready = false;  // the page listens for the prepare-show event; never cleared
    bool pending_toggle = false;  // one toggle waits for the page
    friend bool operator==(const ToggleFlags&, const ToggleFlags&) = default;
};

enum class ToggleRequest {
    Dropped,   // switched off: nothing happens
    Dispatch,  // the caller hands the toggle to the main thread now
    Queued,    // the pending toggle flipped (it may have been cancelled by this request)
};

// Hands the toggle to the main thread without waiting for it; an error text when the hand-over
// itself fails.
using DispatchToggle = std::function<zq::Status<std::string>()>;

class QuickPanelToggleController {
  public:
    ToggleRequest request_toggle();
    // The page is ready; true when a queued toggle must now be applied (consumed once).
    bool mark_frontend_ready();
    // The set-up step read the settings; true when the caller must request one toggle now.
    bool initialize(bool enabled);
    // After the enable/disable command succeeded; disabling drops a queued toggle.
    void set_enabled(bool enabled);

    ToggleFlags flags() const;

  private:
    mutable std::mutex mutex_;
    ToggleFlags flags_;
};

// The whole request from any thread: the controller's rule, then the hand-over when it says so.
// A failed hand-over is logged and dropped.
void request_quick_panel_toggle(QuickPanelToggleController& controller,
                                const DispatchToggle& dispatch);

// The page reports ready: applies a queued toggle. Error text "Failed to dispatch quick panel
// toggle to main thread: …" when the hand-over fails.
zq::Status<std::string> mark_quick_panel_ready(QuickPanelToggleController& controller,
                                               const DispatchToggle& dispatch);

}  // namespace zq_desktop::quick_panel
