#pragma once
// The quick panel window's native side: toggling, preparing a show (capture the previous
// application, size and place the hidden window, ask the page to prepare), showing and focusing it
// once the page is done, closing it, resizing it for the preview column, and the blur rule. The
// window itself is reached through PanelWindow, so the webview layer only adapts its own window.
// Every operation here runs on the main thread.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <zq/result.hpp>
#include <zq_platform/foreground.hpp>
#include <zq_platform/monitors.hpp>

#include "zq_desktop/quick_panel/focus.hpp"
#include "zq_desktop/quick_panel/placement.hpp"

namespace zq_desktop::quick_panel {

inline constexpr std::string_view kQuickPanelWindowLabel = "quick-panel";
inline constexpr std::string_view kQuickPanelPage = "quick-panel.html";
inline constexpr std::string_view kQuickPanelTitle = "Quick Panel";
inline constexpr std::string_view kPrepareShowEvent = "quick-panel://prepare-show";
// Created hidden here, off every screen, then moved by each show.
inline constexpr PanelPoint kOffScreenPosition{-9999, -9999};

// The panel window as the webview layer provides it (label "quick-panel").
class PanelWindow {
  public:
    virtual ~PanelWindow() = default;
    virtual bool is_visible() = 0;
    virtual bool is_focused() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual zq::Status<std::string> set_size(PanelSize logical) = 0;
    virtual zq::Status<std::string> set_position(PanelPoint logical) = 0;
    virtual std::optional<zq_platform::NativeWindow> native_handle() = 0;
    // Emits "quick-panel://prepare-show" with a null payload to this window.
    virtual zq::Status<std::string> emit_prepare_show() = 0;
};

// What the operations work with. `find_window` answers the existing panel window or null;
// `pre_create` creates it (hidden, off-screen) when it does not exist yet.
struct QuickPanelContext {
    zq_platform::WindowFocus& focus;
    zq_platform::DisplayGeometry& geometry;
    ForegroundTracker& tracker;
    PlacementState& placement;
    ShowClock& show_clock;
    std::function<PanelWindow*()> find_window;
    std::function<void()> pre_create;
    std::function<std::chrono::steady_clock::time_point()> now = &std::chrono::steady_clock::now;
};

// Closes a visible panel, otherwise prepares a show.
void toggle_quick_panel(QuickPanelContext& context);
// Prepares a show; the window stays hidden until show_and_focus_quick_panel.
void show_quick_panel(QuickPanelContext& context);
// Hides the panel and gives the focus back to the previous application.
void close_quick_panel(QuickPanelContext& context);
// The page finished preparing: show the window and bring it to the front.
void show_and_focus_quick_panel(QuickPanelContext& context);

// Resizes for the preview column (the work of set_quick_panel_layout).
void apply_quick_panel_layout(QuickPanelContext& context, double scale, bool preview_expanded);
// Which side the panel would grow to; moves nothing.
QuickPanelExpandSide resolve_quick_panel_expand_side(QuickPanelContext& context, double scale);

// The panel lost focus: true when the caller must verify after kBlurVerifyDelay (then hide when
// should_hide_after_blur says so); false when the loss is the panel's own show.
bool quick_panel_blur_needs_verification(QuickPanelContext& context);
// When the latest show was prepared; a verification compares it with the one at the blur.
std::optional<std::chrono::steady_clock::time_point> quick_panel_last_shown_at(
    QuickPanelContext& context);

// MORVESSA_ENV is "development" or "dev", ASCII case ignored: the panel gets developer tools.
bool is_development_env();

}  // namespace zq_desktop::quick_panel
