#pragma once
// Our webview application framework: windows that host pages served from the embedded asset table,
// the command bridge, events to pages, run events and managed state. Two backends implement it:
// GTK 3 + WebKitGTK (the real one) and a headless one that records what happens, for tests.
//
// Threading: window operations must run on the main thread (the GTK loop). From the Asio runtime
// use `run_on_main` (main_thread.hpp). emit/emit_to and Responder are safe from any thread.

#include <boost/json/value.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <zq/result.hpp>

#include "zq_webview/bridge.hpp"
#include "zq_webview/state.hpp"

namespace zq_webview {

struct WindowDefinition {
    std::string label;
    std::string url = "index.html";  // a page of the asset table
    std::string title;
    double width = 800;
    double height = 600;
    std::optional<double> min_width;
    std::optional<double> min_height;
    std::optional<double> x;  // logical pixels; none = let the window manager place it
    std::optional<double> y;
    bool center = false;  // centred on its monitor at creation (when no position is given)
    bool visible = true;
    bool decorations = true;
    bool transparent = false;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool resizable = true;
    bool focus = true;
    bool devtools = false;
    // The page loads at the window's first `load_page()` instead of at creation: a window made
    // ahead of need then takes no share of the web process while another page starts.
    bool defer_page_load = false;
    // A show keeps the window invisible and untouchable until its page has drawn a frame, which
    // is then the first thing on screen (not the black or empty window of a page not yet drawn).
    bool show_painted = false;
    // Scripts run at document start in every frame load of this window, in order.
    std::vector<std::string> initialization_scripts;
};

struct Position {
    double x = 0;
    double y = 0;
};
struct Size {
    double width = 0;
    double height = 0;
};

class Backend;
struct WindowState;
struct Context;

// A handle to one window. Copies refer to the same window; a handle outlives its window safely
// (operations on a destroyed window do nothing and queries answer false / empty).
class Window {
  public:
    Window() = default;
    Window(std::shared_ptr<Backend> backend, std::shared_ptr<WindowState> state);

    const std::string& label() const;
    bool valid() const;  // not destroyed
    // Identity of the underlying window: equal for handles of the same window.
    const void* id() const { return state_.get(); }

    void show();
    void hide();
    void set_focus();
    void minimize();
    void unminimize();
    void maximize();
    void unmaximize();
    void toggle_maximize();
    void start_dragging();
    void set_decorations(bool on);
    void set_always_on_top(bool on);
    void set_position(Position p);
    void set_size(Size size);
    void set_zoom(double factor);
    // Loads a page whose load was deferred; nothing once it has loaded or started loading.
    void load_page();
    void close();    // like the user closing it: a close-requested event, then destroyed
    void destroy();  // at once, no close-requested event

    bool is_visible() const;
    bool is_minimized() const;
    bool is_maximized() const;
    bool is_focused() const;
    double scale_factor() const;
    std::optional<Position> outer_position() const;  // logical
    std::optional<Size> outer_size() const;          // logical
    // The desktop's own id of the window (on X11 its XID), for the facilities that find, compare
    // or activate windows across applications. Main thread; none while the window has none.
    std::optional<std::uint64_t> native_id() const;

    // Runs script in the window's page (no result).
    void eval(const std::string& script);

  private:
    std::shared_ptr<Backend> backend_;
    std::shared_ptr<WindowState> state_;
};

enum class WindowEventKind { CloseRequested, Destroyed, Focused, Blurred, Moved, Resized };
struct WindowEvent {
    WindowEventKind kind;
    bool focused = false;  // for Focused/Blurred
    // CloseRequested only: call to keep the window open.
    std::function<void()> prevent_close;
};

enum class PageLoadKind { Started, Finished };

// Run events of the application's event loop.
struct ExitRequested {
    std::optional<int> code;  // none: the last window was closed
    std::function<void()> prevent_exit;
};
struct Exit {
    int code = 0;
};

// The single-instance facility forwards a second launch's arguments and working folder here.
struct SecondInstance {
    std::vector<std::string> args;
    std::string cwd;
};

struct Handlers {
    CommandHandler command;
    std::function<void(App&, Window&, const WindowEvent&)> window_event;
    std::function<void(App&, Window&, PageLoadKind, const std::string& url)> page_load;
    std::function<void(App&, ExitRequested&)> exit_requested;
    std::function<void(App&, const Exit&)> exit;
    std::function<void(App&, const SecondInstance&)> second_instance;
};

class App {
  public:
    explicit App(std::shared_ptr<Backend> backend);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    StateRegistry& states() { return states_; }
    template <class T>
    bool manage(std::shared_ptr<T> object) {
        return states_.manage<T>(std::move(object));
    }
    template <class T>
    std::shared_ptr<T> state() const {
        return states_.state<T>();
    }

    void set_handlers(Handlers handlers);
    const Handlers& handlers() const { return handlers_; }

    // Main thread only.
    zq::Result<Window, std::string> create_window(const WindowDefinition& definition);
    std::optional<Window> get_window(const std::string& label) const;
    std::vector<Window> windows() const;

    // Any thread. Payload is JSON; the page receives it as `event.payload`.
    void emit(const std::string& event, const boost::json::value& payload);
    void emit_to(const std::string& label, const std::string& event,
                 const boost::json::value& payload);

    // Native listeners of application events (from pages or from the shell), run on the main
    // thread with the event's payload as JSON text.
    using EventListener = std::function<void(const std::string& payload_json)>;
    void listen(const std::string& event, EventListener listener);

    // Ask the loop to end with this exit code; the exit-requested handler may prevent it.
    void request_exit(int code);
    // Starts a fresh copy of this process (it finds the single-instance socket free), and once
    // it runs, ends this one with code 0. Main thread only. The error says why no copy started:
    // then this process holds its socket again and runs on as before.
    zq::Status<std::string> restart_now();
    // restart_now() from any thread, when nobody waits for its outcome.
    void restart();

    // Enter the event loop; `setup` runs once on the main thread before any event. Returns the
    // exit code when the loop ends.
    int run(std::function<void(App&)> setup);

    Backend& backend() { return *backend_; }
    std::shared_ptr<Backend> backend_ptr() { return backend_; }

    // The compiled-in context (identity, window definitions, permission table, assets).
    void set_context(std::shared_ptr<const Context> context) { context_ = std::move(context); }
    const Context* context() const { return context_.get(); }

    // Called by backends, on the main thread.
    void deliver_invocation(Invocation invocation);
    void deliver_window_event(const std::shared_ptr<WindowState>& window, WindowEvent event);
    void deliver_page_load(const std::shared_ptr<WindowState>& window, PageLoadKind kind,
                           const std::string& url);
    void window_destroyed(const std::shared_ptr<WindowState>& window);
    void deliver_second_instance(SecondInstance launch);
    // Set by whoever owns the single-instance socket: restart_now() frees it for the successor
    // and takes it back when none started.
    void set_restart_hooks(std::function<void()> release,
                           std::function<zq::Status<std::string>()> reclaim) {
        release_instance_ = std::move(release);
        reclaim_instance_ = std::move(reclaim);
    }

  private:
    void run_facility(Invocation& invocation);
    void finish_exit(int code);

    std::shared_ptr<Backend> backend_;
    std::shared_ptr<const Context> context_;
    std::function<void()> release_instance_;
    std::function<zq::Status<std::string>()> reclaim_instance_;
    std::vector<std::pair<std::string, EventListener>> listeners_;  // main thread only
    bool exiting_ = false;
    StateRegistry states_;
    Handlers handlers_;
};

}  // namespace zq_webview
