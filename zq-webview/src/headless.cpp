#include "zq_webview/headless.hpp"

#include <algorithm>

namespace zq_webview {

HeadlessBackend::HeadlessBackend() : main_thread_(std::this_thread::get_id()) {}

std::shared_ptr<HeadlessBackend> make_headless_backend() {
    return std::make_shared<HeadlessBackend>();
}

zq::Result<std::shared_ptr<WindowState>, std::string> HeadlessBackend::create_window(
    const WindowDefinition& definition) {
    auto w = std::make_shared<HeadlessWindow>(definition.label);
    w->definition = definition;
    w->visible = definition.visible;
    w->page_loading = !definition.defer_page_load;
    w->decorations = definition.decorations;
    w->always_on_top = definition.always_on_top;
    w->size = {std::max(definition.width, definition.min_width.value_or(0)),
               std::max(definition.height, definition.min_height.value_or(0))};
    w->position = {definition.x.value_or(0), definition.y.value_or(0)};
    std::lock_guard lock(mutex_);
    auto preset = native_ids_.find(definition.label);
    w->native_id = preset != native_ids_.end() ? preset->second : next_native_id_++;
    windows_.push_back(w);
    return std::shared_ptr<WindowState>(w);
}

std::vector<std::shared_ptr<WindowState>> HeadlessBackend::windows() const {
    std::lock_guard lock(mutex_);
    return {windows_.begin(), windows_.end()};
}

namespace {
HeadlessWindow& as(WindowState& s) {
    return static_cast<HeadlessWindow&>(s);
}
const HeadlessWindow& as(const WindowState& s) {
    return static_cast<const HeadlessWindow&>(s);
}
}  // namespace

void HeadlessBackend::show(WindowState& s) {
    as(s).visible = true;
    as(s).calls.emplace_back("show");
}
void HeadlessBackend::hide(WindowState& s) {
    as(s).visible = false;
    as(s).focused = false;
    as(s).calls.emplace_back("hide");
}
void HeadlessBackend::set_focus(WindowState& s) {
    as(s).focused = true;
    as(s).calls.emplace_back("set_focus");
}
void HeadlessBackend::minimize(WindowState& s) {
    as(s).minimized = true;
    as(s).calls.emplace_back("minimize");
}
void HeadlessBackend::unminimize(WindowState& s) {
    as(s).minimized = false;
    as(s).calls.emplace_back("unminimize");
}
void HeadlessBackend::maximize(WindowState& s) {
    as(s).maximized = true;
    as(s).calls.emplace_back("maximize");
}
void HeadlessBackend::unmaximize(WindowState& s) {
    as(s).maximized = false;
    as(s).calls.emplace_back("unmaximize");
}
void HeadlessBackend::start_dragging(WindowState& s) {
    as(s).calls.emplace_back("start_dragging");
}
void HeadlessBackend::set_decorations(WindowState& s, bool on) {
    as(s).decorations = on;
    as(s).calls.emplace_back(on ? "set_decorations:true" : "set_decorations:false");
}
void HeadlessBackend::set_always_on_top(WindowState& s, bool on) {
    as(s).always_on_top = on;
    as(s).calls.emplace_back("set_always_on_top");
}
void HeadlessBackend::set_position(WindowState& s, Position p) {
    as(s).position = p;
    as(s).calls.emplace_back("set_position");
}
void HeadlessBackend::set_size(WindowState& s, Size size) {
    as(s).size = size;
    as(s).calls.emplace_back("set_size");
}
void HeadlessBackend::set_zoom(WindowState& s, double factor) {
    as(s).zoom = factor;
    as(s).calls.emplace_back("set_zoom");
}

void HeadlessBackend::close(WindowState& s) {
    bool prevented = false;
    std::shared_ptr<WindowState> state = find(s.label);
    if (!state) return;
    if (app_) {
        app_->deliver_window_event(
            state, WindowEvent{WindowEventKind::CloseRequested, false, [&] { prevented = true; }});
    }
    if (!prevented) destroy(s);
}

void HeadlessBackend::destroy(WindowState& s) {
    if (s.destroyed.exchange(true)) return;
    as(s).visible = false;
    as(s).calls.emplace_back("destroy");
    std::shared_ptr<WindowState> state;
    {
        std::lock_guard lock(mutex_);
        auto it =
            std::find_if(windows_.begin(), windows_.end(), [&](auto& w) { return w.get() == &s; });
        if (it == windows_.end()) return;
        state = *it;
        windows_.erase(it);
    }
    if (app_) app_->window_destroyed(state);
}

bool HeadlessBackend::is_visible(const WindowState& s) const {
    return as(s).visible;
}
bool HeadlessBackend::is_minimized(const WindowState& s) const {
    return as(s).minimized;
}
bool HeadlessBackend::is_maximized(const WindowState& s) const {
    return as(s).maximized;
}
bool HeadlessBackend::is_focused(const WindowState& s) const {
    return as(s).focused;
}
std::optional<Position> HeadlessBackend::outer_position(const WindowState& s) const {
    return as(s).position;
}
std::optional<Size> HeadlessBackend::outer_size(const WindowState& s) const {
    return as(s).size;
}
std::optional<std::uint64_t> HeadlessBackend::native_id(const WindowState& s) const {
    return as(s).native_id;
}

bool HeadlessBackend::is_composited() const {
    std::lock_guard lock(mutex_);
    return composited_;
}
std::optional<double> HeadlessBackend::monitor_scale_factor(std::int32_t, std::int32_t) const {
    std::lock_guard lock(mutex_);
    return monitor_scale_;
}
void HeadlessBackend::set_composited(bool composited) {
    std::lock_guard lock(mutex_);
    composited_ = composited;
}
void HeadlessBackend::set_monitor_scale(double scale) {
    std::lock_guard lock(mutex_);
    monitor_scale_ = scale;
}
void HeadlessBackend::set_native_id(const std::string& label, std::uint64_t id) {
    std::lock_guard lock(mutex_);
    native_ids_[label] = id;
    for (auto& w : windows_)
        if (w->label == label && !w->destroyed) w->native_id = id;
}

void HeadlessBackend::load_page(WindowState& s) {
    as(s).page_loading = true;
}

void HeadlessBackend::eval(WindowState& s, const std::string& script) {
    as(s).scripts.push_back(script);
}

void HeadlessBackend::deliver_event(WindowState& s, const std::string& event,
                                    const std::string& payload_json) {
    std::lock_guard lock(mutex_);
    events_.push_back({s.label, event, payload_json});
}

void HeadlessBackend::post_to_main(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(fn));
    }
    wake_.notify_all();
}

bool HeadlessBackend::on_main_thread() const {
    return std::this_thread::get_id() == main_thread_;
}

int HeadlessBackend::run_loop(std::function<void()> on_start) {
    {
        std::lock_guard lock(mutex_);
        main_thread_ = std::this_thread::get_id();
        running_ = true;
        exit_code_.reset();
    }
    if (on_start) on_start();
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return !queue_.empty() || !running_; });
            if (!running_) break;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }
    std::lock_guard lock(mutex_);
    return exit_code_.value_or(0);
}

void HeadlessBackend::quit(int code) {
    {
        std::lock_guard lock(mutex_);
        exit_code_ = code;
        running_ = false;
    }
    wake_.notify_all();
}

void HeadlessBackend::open_external(const std::string& url) {
    std::lock_guard lock(mutex_);
    opened_.push_back(url);
}

void HeadlessBackend::show_dialog(DialogRequest request, DialogCallback done) {
    std::optional<DialogAnswer> answer;
    {
        std::lock_guard lock(mutex_);
        dialogs_.push_back(std::move(request));
        if (!scripted_dialogs_.empty()) {
            answer = std::move(scripted_dialogs_.front());
            scripted_dialogs_.pop_front();
        } else if (hold_dialogs_) {
            waiting_dialogs_.push_back(std::move(done));
            return;
        }
    }
    if (!answer) answer = zq::fail(std::string("dialog is unavailable: no display"));
    done(std::move(*answer));
}

void HeadlessBackend::script_dialog(DialogAnswer answer) {
    std::lock_guard lock(mutex_);
    scripted_dialogs_.push_back(std::move(answer));
}

void HeadlessBackend::hold_dialogs(bool hold) {
    std::lock_guard lock(mutex_);
    hold_dialogs_ = hold;
}

bool HeadlessBackend::answer_dialog(DialogAnswer answer) {
    DialogCallback done;
    {
        std::lock_guard lock(mutex_);
        if (waiting_dialogs_.empty()) return false;
        done = std::move(waiting_dialogs_.front());
        waiting_dialogs_.pop_front();
    }
    post_to_main([done = std::move(done), answer = std::move(answer)]() mutable {
        done(std::move(answer));
    });
    return true;
}

std::size_t HeadlessBackend::waiting_dialogs() const {
    std::lock_guard lock(mutex_);
    return waiting_dialogs_.size();
}

std::vector<DialogRequest> HeadlessBackend::dialogs() const {
    std::lock_guard lock(mutex_);
    return dialogs_;
}

zq::Status<std::string> HeadlessBackend::open_path(const std::string& path) {
    std::lock_guard lock(mutex_);
    opener_calls_.push_back({"open", path});
    if (opener_failure_) return zq::fail(*opener_failure_);
    return zq::ok();
}

zq::Status<std::string> HeadlessBackend::reveal_item(const std::string& path) {
    std::lock_guard lock(mutex_);
    opener_calls_.push_back({"reveal", path});
    if (opener_failure_) return zq::fail(*opener_failure_);
    return zq::ok();
}

std::vector<HeadlessBackend::OpenerCall> HeadlessBackend::opener_calls() const {
    std::lock_guard lock(mutex_);
    return opener_calls_;
}

void HeadlessBackend::fail_opener(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    opener_failure_ = std::move(error);
}

void HeadlessBackend::drain() {
    {
        std::lock_guard lock(mutex_);
        main_thread_ = std::this_thread::get_id();
    }
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }
}

bool HeadlessBackend::wait_and_drain(std::chrono::milliseconds timeout) {
    {
        std::unique_lock lock(mutex_);
        if (!wake_.wait_for(lock, timeout, [&] { return !queue_.empty(); })) return false;
    }
    drain();
    return true;
}

void HeadlessBackend::page_invoke(const std::string& label, const std::string& command,
                                  boost::json::object args, Responder::Sink reply,
                                  std::string origin) {
    if (!app_) return;
    app_->deliver_invocation(Invocation{command, std::move(args), label, std::move(origin),
                                        Responder(std::move(reply))});
}

void HeadlessBackend::user_close(const std::string& label) {
    if (auto w = find(label)) close(*w);
}

void HeadlessBackend::page_loaded(const std::string& label) {
    if (auto w = find(label); w && app_) {
        app_->deliver_page_load(w, PageLoadKind::Started, "zq://localhost/");
        app_->deliver_page_load(w, PageLoadKind::Finished, "zq://localhost/");
    }
}

void HeadlessBackend::focus_changed(const std::string& label, bool focused) {
    if (auto w = find(label); w && app_) {
        w->focused = focused;
        app_->deliver_window_event(
            w, WindowEvent{
                   focused ? WindowEventKind::Focused : WindowEventKind::Blurred, focused, {}});
    }
}

std::shared_ptr<HeadlessWindow> HeadlessBackend::find(const std::string& label) const {
    std::lock_guard lock(mutex_);
    for (auto& w : windows_)
        if (w->label == label && !w->destroyed) return w;
    return nullptr;
}

std::vector<RecordedEvent> HeadlessBackend::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<std::string> HeadlessBackend::opened_urls() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

std::optional<int> HeadlessBackend::exit_code() const {
    std::lock_guard lock(mutex_);
    return exit_code_;
}

}  // namespace zq_webview
