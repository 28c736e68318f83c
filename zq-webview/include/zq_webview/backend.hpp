#pragma once
// What a backend must provide. The App holds the logic that is the same for every backend (exit
// requests, the bridge's checks and facility commands, events); a backend only drives its toolkit.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <zq/result.hpp>

#include "zq_webview/app.hpp"
#include "zq_webview/dialog.hpp"

namespace zq_webview {

struct WindowState {
    explicit WindowState(std::string label_) : label(std::move(label_)) {}
    virtual ~WindowState() = default;
    const std::string label;
    std::atomic<bool> destroyed{false};
};

class Backend {
  public:
    virtual ~Backend() = default;

    // Called once by the App that owns this backend.
    virtual void bind(App& app) = 0;

    virtual zq::Result<std::shared_ptr<WindowState>, std::string> create_window(
        const WindowDefinition& definition) = 0;
    virtual std::vector<std::shared_ptr<WindowState>> windows() const = 0;

    virtual void show(WindowState&) = 0;
    virtual void hide(WindowState&) = 0;
    virtual void set_focus(WindowState&) = 0;
    virtual void minimize(WindowState&) = 0;
    virtual void unminimize(WindowState&) = 0;
    virtual void maximize(WindowState&) = 0;
    virtual void unmaximize(WindowState&) = 0;
    virtual void start_dragging(WindowState&) = 0;
    virtual void set_decorations(WindowState&, bool on) = 0;
    virtual void set_always_on_top(WindowState&, bool on) = 0;
    virtual void set_position(WindowState&, Position logical) = 0;
    virtual void set_size(WindowState&, Size logical) = 0;
    virtual void set_zoom(WindowState&, double factor) = 0;
    virtual void close(WindowState&) = 0;
    virtual void destroy(WindowState&) = 0;

    virtual bool is_visible(const WindowState&) const = 0;
    virtual bool is_minimized(const WindowState&) const = 0;
    virtual bool is_maximized(const WindowState&) const = 0;
    virtual bool is_focused(const WindowState&) const = 0;
    virtual double scale_factor(const WindowState&) const = 0;
    virtual std::optional<Position> outer_position(const WindowState&) const = 0;
    virtual std::optional<Size> outer_size(const WindowState&) const = 0;
    virtual std::optional<std::uint64_t> native_id(const WindowState&) const = 0;

    // The screen: whether a compositing manager draws translucent windows (without one, a
    // transparent window shows black where it is see-through), and the scale factor of the
    // monitor that holds a point given in physical pixels (none outside every monitor).
    virtual bool is_composited() const = 0;
    virtual std::optional<double> monitor_scale_factor(std::int32_t physical_x,
                                                       std::int32_t physical_y) const = 0;

    // Starts a deferred page load (see WindowDefinition::defer_page_load); idempotent.
    virtual void load_page(WindowState&) = 0;
    virtual void eval(WindowState&, const std::string& script) = 0;
    // Delivers an event to one window's page (already serialised payload).
    virtual void deliver_event(WindowState&, const std::string& event,
                               const std::string& payload_json) = 0;

    // Any thread; `fn` runs later on the main thread, in order.
    virtual void post_to_main(std::function<void()> fn) = 0;
    virtual bool on_main_thread() const = 0;

    // Runs the loop until quit(); returns the code given to quit().
    virtual int run_loop(std::function<void()> on_start) = 0;
    virtual void quit(int code) = 0;

    // Hands a URL to the system's handler (browser, mail client).
    virtual void open_external(const std::string& url) = 0;

    // The dialog facility. Main thread: shows the dialog and returns at once; `done` runs exactly
    // once, on the main thread, when the user has answered.
    virtual void show_dialog(DialogRequest request, DialogCallback done) = 0;

    // The opener facility; any thread. Opens a path with the system's default handler (a folder
    // in the file manager). The error is the system's own text.
    virtual zq::Status<std::string> open_path(const std::string& path) = 0;
    // Shows an item in its folder in the file manager, selected where the file manager can;
    // never opens the item itself.
    virtual zq::Status<std::string> reveal_item(const std::string& path) = 0;
};

}  // namespace zq_webview
