#include "zq_desktop/quick_panel/toggle_controller.hpp"

#include "shortcuts/log.hpp"

namespace zq_desktop::quick_panel {
namespace {
using detail::log_event;
using detail::LogLevel;
constexpr std::string_view kTarget = "zq_shell::quick_panel";
}  // namespace

ToggleRequest QuickPanelToggleController::request_toggle() {
    std::lock_guard lock(mutex_);
    if (flags_.initialized && !flags_.enabled) return ToggleRequest::Dropped;
    if (flags_.initialized && flags_.enabled && flags_.frontend_ready) {
        return ToggleRequest::Dispatch;
    }
    flags_.pending_toggle = !flags_.pending_toggle;
    return ToggleRequest::Queued;
}

bool QuickPanelToggleController::mark_frontend_ready() {
    std::lock_guard lock(mutex_);
    flags_.frontend_ready = true;
    if (!flags_.enabled) return false;
    bool pending = flags_.pending_toggle;
    flags_.pending_toggle = false;
    return pending;
}

bool QuickPanelToggleController::initialize(bool enabled) {
    std::lock_guard lock(mutex_);
    flags_.initialized = true;
    flags_.enabled = enabled;
    if (!enabled) {
        flags_.pending_toggle = false;
        return false;
    }
    if (flags_.frontend_ready && flags_.pending_toggle) {
        flags_.pending_toggle = false;
        return true;
    }
    return false;
}

void QuickPanelToggleController::set_enabled(bool enabled) {
    std::lock_guard lock(mutex_);
    flags_.initialized = true;
    flags_.enabled = enabled;
    if (!enabled) flags_.pending_toggle = false;
}

ToggleFlags QuickPanelToggleController::flags() const {
    std::lock_guard lock(mutex_);
    return flags_;
}

void request_quick_panel_toggle(QuickPanelToggleController& controller,
                                const DispatchToggle& dispatch) {
    if (controller.request_toggle() != ToggleRequest::Dispatch) return;
    if (auto sent = dispatch(); !sent) {
        log_event(LogLevel::Error, kTarget, "Failed to dispatch quick panel toggle to main thread",
                  {{"error", sent.error()}});
    }
}

zq::Status<std::string> mark_quick_panel_ready(QuickPanelToggleController& controller,
                                               const DispatchToggle& dispatch) {
    const bool queued = controller.mark_frontend_ready();
    log_event(LogLevel::Info, kTarget, "Quick panel page ready");
    if (!queued) return zq::ok();
    if (auto sent = dispatch(); !sent) {
        return zq::fail("Failed to dispatch quick panel toggle to main thread: " + sent.error());
    }
    log_event(LogLevel::Info, kTarget,
              "Applied queued quick panel toggle after frontend readiness");
    return zq::ok();
}

}  // namespace zq_desktop::quick_panel
