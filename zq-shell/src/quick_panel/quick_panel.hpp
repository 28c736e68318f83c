#pragma once
// The quick panel inside the shell: its hidden window, the toggle from shortcuts, double taps and
// second launches, the show protocol with its page, the blur rule, and the managed states that the
// quick panel and shortcut commands share. The decisions live in zq-desktop; this layer binds them
// to the application, its main thread, its asynchronous runtime and the desktop's facilities.

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include <zq/result.hpp>
#include <zq_desktop/quick_panel/focus.hpp>
#include <zq_desktop/quick_panel/main_thread.hpp>
#include <zq_desktop/quick_panel/panel.hpp>
#include <zq_desktop/quick_panel/placement.hpp>
#include <zq_desktop/quick_panel/toggle_controller.hpp>
#include <zq_desktop/shell_settings/shell_settings.hpp>
#include <zq_desktop/shortcuts/modifier_double_tap_monitor.hpp>
#include <zq_desktop/shortcuts/registry.hpp>
#include <zq_platform/foreground.hpp>
#include <zq_platform/input.hpp>
#include <zq_platform/monitors.hpp>
#include <zq_platform/selection.hpp>
#include <zq_platform/shortcuts.hpp>
#include <zq_webview/app.hpp>

namespace zq_shell::quick_panel {

using zq_desktop::modifier_double_tap_monitor::ModifierDoubleTapMonitor;
using zq_desktop::quick_panel::QuickPanelToggleController;
using zq_desktop::shortcuts::CurrentShortcuts;

// The desktop facilities the quick panel works through. Every member is set: where the session
// cannot provide one (no X display, a Wayland-only session), a stand-in answers with the reason.
struct QuickPanelPlatform {
    std::shared_ptr<zq_platform::WindowFocus> focus;
    std::shared_ptr<zq_platform::DisplayGeometry> geometry;
    std::shared_ptr<zq_platform::KeySynthesizer> keys;
    std::shared_ptr<zq_platform::TextSelections> selections;
    std::shared_ptr<zq_platform::GlobalShortcuts> shortcuts;
    zq_desktop::modifier_double_tap_monitor::ProbeFactory probe_factory;
    zq_desktop::modifier_double_tap_monitor::MonitorOptions monitor_options;
    zq::Status<std::string> x11_session = zq::ok();
    bool wayland_session = false;
    std::function<std::chrono::steady_clock::time_point()> now = &std::chrono::steady_clock::now;
    // Blocking pause of the main thread before keys are sent; tests shorten it.
    std::function<void(std::chrono::milliseconds)> sleep;
};

// The facilities of this session: X11 when a display opens, otherwise stand-ins that report why.
QuickPanelPlatform open_desktop_quick_panel_platform();

// Shared by every quick panel operation (managed state).
class QuickPanelServices {
  public:
    explicit QuickPanelServices(QuickPanelPlatform platform);

    QuickPanelPlatform platform;
    zq_desktop::quick_panel::ForegroundTracker tracker;
    zq_desktop::quick_panel::PlacementState placement;
    zq_desktop::quick_panel::ShowClock show_clock;
    // Without a compositing manager the panel is drawn opaque and without its transparent margin:
    // the window is this much smaller on every side than the placement computes (main thread).
    double opaque_inset = 0;
};

// Serialises every change of the quick panel's registration state with the operating system, the
// in-memory records and the saved settings (managed state). Asynchronous: held across awaits.
class KeyboardShortcutsUpdateLock
    : public std::enable_shared_from_this<KeyboardShortcutsUpdateLock> {
  public:
    class Guard {
      public:
        Guard() = default;
        explicit Guard(std::shared_ptr<KeyboardShortcutsUpdateLock> lock)
            : lock_(std::move(lock)) {}
        Guard(Guard&&) noexcept = default;
        Guard& operator=(Guard&& other) noexcept;
        ~Guard();
        void release();
        bool owns() const { return lock_ != nullptr; }

      private:
        std::shared_ptr<KeyboardShortcutsUpdateLock> lock_;
    };

    KeyboardShortcutsUpdateLock() = default;
    // Waits while another holder runs; the caller then adopts the lock with a Guard:
    //   co_await lock->acquire();
    //   KeyboardShortcutsUpdateLock::Guard guard(lock);
    // (The lock is not handed back through the awaitable: a guard object returned from a
    // coroutine is released twice by some compilers.)
    boost::asio::awaitable<void> acquire();
    // Fails with "lock is held" instead of waiting.
    zq::Result<Guard, std::string> try_lock();

  private:
    friend class Guard;
    void unlock();

    std::mutex mutex_;
    bool held_ = false;
    std::deque<std::function<void()>> waiters_;
};

// Registers the quick panel's managed states once (the first registration wins):
// QuickPanelServices, QuickPanelToggleController, CurrentShortcuts (empty),
// KeyboardShortcutsUpdateLock and ModifierDoubleTapMonitor (whose trigger toggles the panel).
void install_quick_panel_state(zq_webview::App& app, QuickPanelPlatform platform);
// The same with the session's own facilities, unless already installed.
void ensure_quick_panel_state(zq_webview::App& app);

// ---- Start-up, in the set-up step's order (main thread).
void set_quick_panel_position_preference(zq_webview::App& app,
                                         zq_desktop::shell_settings::QuickPanelPosition position);
// Records whether the panel is enabled; applies a toggle that was queued before.
void initialize_quick_panel_controller(zq_webview::App& app, bool enabled);
// Registers the toggle bindings of the stored shortcut map one by one; the ones that registered
// become CurrentShortcuts. Called only when the panel is enabled.
void register_quick_panel_shortcuts(zq_webview::App& app,
                                    const zq_desktop::shortcuts::KeyboardShortcutMap& shortcuts);
// Applies the stored modifier on a blocking worker while holding the update lock; nothing for
// `disabled`. Fails only when the lock cannot be reserved.
zq::Status<std::string> start_double_tap_detector(
    zq_webview::App& app, zq_desktop::shell_settings::QuickPanelDoubleTapModifier modifier);
// Creates the hidden panel window once. With `defer_page`, its page waits for
// load_quick_panel_page: the panel shares the main window's web process, and starting both pages
// at once holds the main window back by the panel's whole start.
void pre_create_quick_panel(zq_webview::App& app, bool defer_page = false);
// Starts the panel page's deferred load (any thread; nothing once it has started).
void load_quick_panel_page(zq_webview::App& app);

// ---- Run time.
// Any thread: the shortcut, the double tap and a second launch with --quick-panel.
void request_quick_panel_toggle(zq_webview::App& app);
// The window-event handler of the window labelled "quick-panel" (others are ignored).
void handle_quick_panel_window_event(zq_webview::App& app, zq_webview::Window& window,
                                     const zq_webview::WindowEvent& event);
// At exit, before the daemon stops: joins the double-tap worker.
void stop_double_tap_monitor(zq_webview::App& app);

// ---- Main-thread operations used by the commands.
void toggle_quick_panel(zq_webview::App& app);
void show_quick_panel(zq_webview::App& app);
void close_quick_panel(zq_webview::App& app);
void show_and_focus_quick_panel(zq_webview::App& app);
void apply_quick_panel_layout(zq_webview::App& app, double scale, bool preview_expanded);
zq_desktop::quick_panel::QuickPanelExpandSide resolve_quick_panel_expand_side(zq_webview::App& app,
                                                                              double scale);
zq::Status<std::string> send_paste_keystrokes(zq_webview::App& app);
zq::Status<std::string> type_text_into_previous_app(zq_webview::App& app,
                                                    const std::vector<std::string>& paths);

// Hands work to the main thread and blocks the calling (non-main) thread until it answers, for at
// most 10 s (`answer_limit`); work whose caller stopped waiting is never run. On the main thread
// itself the work runs at once.
zq_desktop::quick_panel::MainThreadRunner blocking_main_thread_runner(zq_webview::App& app);
zq_desktop::quick_panel::MainThreadRunner blocking_main_thread_runner(
    zq_webview::App& app, std::chrono::milliseconds answer_limit);
// A registry whose bindings all request the toggle of this application's panel.
std::unique_ptr<zq_desktop::shortcuts::ShortcutRegistry> make_quick_panel_registry(
    zq_webview::App& app);

}  // namespace zq_shell::quick_panel
