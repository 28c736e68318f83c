#pragma once
// A backend without a display: windows are records, events and evaluated scripts are kept for
// inspection, and "the main thread" is whichever thread runs the loop or drains the queue.

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "zq_webview/backend.hpp"

namespace zq_webview {

struct HeadlessWindow : WindowState {
    using WindowState::WindowState;
    WindowDefinition definition;
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool focused = false;
    bool decorations = true;
    bool always_on_top = false;
    double zoom = 1.0;
    std::optional<std::uint64_t> native_id;  // assigned at creation; tests may change it
    Position position{};
    Size size{};
    std::vector<std::string> calls;  // "show", "hide", "set_focus", … in order
    std::vector<std::string> scripts;
    bool page_loading = false;  // the page's load has started (at creation unless deferred)
};

struct RecordedEvent {
    std::string window;
    std::string event;
    std::string payload_json;
};

class HeadlessBackend : public Backend {
  public:
    HeadlessBackend();

    void bind(App& app) override { app_ = &app; }
    zq::Result<std::shared_ptr<WindowState>, std::string> create_window(
        const WindowDefinition& definition) override;
    std::vector<std::shared_ptr<WindowState>> windows() const override;

    void show(WindowState&) override;
    void hide(WindowState&) override;
    void set_focus(WindowState&) override;
    void minimize(WindowState&) override;
    void unminimize(WindowState&) override;
    void maximize(WindowState&) override;
    void unmaximize(WindowState&) override;
    void start_dragging(WindowState&) override;
    void set_decorations(WindowState&, bool on) override;
    void set_always_on_top(WindowState&, bool on) override;
    void set_position(WindowState&, Position p) override;
    void set_size(WindowState&, Size size) override;
    void set_zoom(WindowState&, double factor) override;
    void close(WindowState&) override;
    void destroy(WindowState&) override;

    bool is_visible(const WindowState&) const override;
    bool is_minimized(const WindowState&) const override;
    bool is_maximized(const WindowState&) const override;
    bool is_focused(const WindowState&) const override;
    double scale_factor(const WindowState&) const override { return 1.0; }
    std::optional<Position> outer_position(const WindowState&) const override;
    std::optional<Size> outer_size(const WindowState&) const override;
    std::optional<std::uint64_t> native_id(const WindowState&) const override;
    bool is_composited() const override;
    std::optional<double> monitor_scale_factor(std::int32_t physical_x,
                                               std::int32_t physical_y) const override;

    void load_page(WindowState&) override;
    void eval(WindowState&, const std::string& script) override;
    void deliver_event(WindowState&, const std::string& event,
                       const std::string& payload_json) override;

    void post_to_main(std::function<void()> fn) override;
    bool on_main_thread() const override;
    int run_loop(std::function<void()> on_start) override;
    void quit(int code) override;
    void open_external(const std::string& url) override;
    void show_dialog(DialogRequest request, DialogCallback done) override;
    zq::Status<std::string> open_path(const std::string& path) override;
    zq::Status<std::string> reveal_item(const std::string& path) override;

    // Test helpers. drain() runs queued main-thread work on the calling thread until the queue is
    // empty; wait_and_drain waits up to `timeout` for work to arrive first.
    void drain();
    bool wait_and_drain(std::chrono::milliseconds timeout);
    // The page of `label` calls a command through the bridge.
    void page_invoke(const std::string& label, const std::string& command, boost::json::object args,
                     Responder::Sink reply, std::string origin = "zq://localhost");
    // Simulate the user or the page.
    void user_close(const std::string& label);
    void page_loaded(const std::string& label);
    void focus_changed(const std::string& label, bool focused);

    // The dialog facility, played by the test. Scripted answers go to the next dialogs, oldest
    // first. A dialog with no scripted answer waits for answer_dialog() while dialogs are held;
    // otherwise it fails as it would on a machine without a display.
    void script_dialog(DialogAnswer answer);
    void hold_dialogs(bool hold);
    // Answers the oldest waiting dialog (on the main thread); false when none waits.
    bool answer_dialog(DialogAnswer answer);
    std::size_t waiting_dialogs() const;
    std::vector<DialogRequest> dialogs() const;  // every dialog shown, in order

    // The opener facility records its calls and succeeds unless told to fail.
    struct OpenerCall {
        std::string action;  // "open" or "reveal"
        std::string path;
        friend bool operator==(const OpenerCall&, const OpenerCall&) = default;
    };
    std::vector<OpenerCall> opener_calls() const;
    void fail_opener(std::optional<std::string> error);

    std::shared_ptr<HeadlessWindow> find(const std::string& label) const;
    std::vector<RecordedEvent> events() const;
    std::vector<std::string> opened_urls() const;
    std::optional<int> exit_code() const;

    // The simulated screen: composited unless told otherwise; every monitor at `scale`. Windows
    // created after set_native_id(label, id) with that label get `id` instead of a counted one.
    void set_composited(bool composited);
    void set_monitor_scale(double scale);
    void set_native_id(const std::string& label, std::uint64_t id);

  private:
    App* app_ = nullptr;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::shared_ptr<HeadlessWindow>> windows_;
    std::vector<RecordedEvent> events_;
    std::vector<std::string> opened_;
    std::deque<DialogAnswer> scripted_dialogs_;
    std::deque<DialogCallback> waiting_dialogs_;
    std::vector<DialogRequest> dialogs_;
    bool hold_dialogs_ = false;
    std::vector<OpenerCall> opener_calls_;
    std::optional<std::string> opener_failure_;
    std::optional<int> exit_code_;
    std::map<std::string, std::uint64_t> native_ids_;
    std::uint64_t next_native_id_ = 0x0200'0001;
    bool composited_ = true;
    double monitor_scale_ = 1.0;
    std::thread::id main_thread_;
    bool running_ = false;
};

std::shared_ptr<HeadlessBackend> make_headless_backend();

}  // namespace zq_webview
