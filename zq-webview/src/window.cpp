#include "zq_webview/app.hpp"
#include "zq_webview/backend.hpp"

namespace zq_webview {

Window::Window(std::shared_ptr<Backend> backend, std::shared_ptr<WindowState> state)
    : backend_(std::move(backend)), state_(std::move(state)) {}

const std::string& Window::label() const {
    static const std::string none;
    return state_ ? state_->label : none;
}

bool Window::valid() const {
    return state_ && !state_->destroyed;
}

namespace {
// Window operations belong on the main thread; from elsewhere they are posted there.
template <class Op>
void on_main(Backend* backend, const std::shared_ptr<WindowState>& state, Op op) {
    if (!backend || !state || state->destroyed) return;
    if (backend->on_main_thread()) {
        op(*backend, *state);
        return;
    }
    backend->post_to_main([backend, state, op] {
        if (!state->destroyed) op(*backend, *state);
    });
}
}  // namespace

#define ZQ_WINDOW_OP(name, call)                                                   \
    void Window::name() {                                                          \
        on_main(backend_.get(), state_, [](Backend& b, WindowState& s) { call; }); \
    }
ZQ_WINDOW_OP(show, b.show(s))
ZQ_WINDOW_OP(hide, b.hide(s))
ZQ_WINDOW_OP(set_focus, b.set_focus(s))
ZQ_WINDOW_OP(minimize, b.minimize(s))
ZQ_WINDOW_OP(unminimize, b.unminimize(s))
ZQ_WINDOW_OP(maximize, b.maximize(s))
ZQ_WINDOW_OP(unmaximize, b.unmaximize(s))
ZQ_WINDOW_OP(toggle_maximize, b.is_maximized(s) ? b.unmaximize(s) : b.maximize(s))
ZQ_WINDOW_OP(start_dragging, b.start_dragging(s))
ZQ_WINDOW_OP(load_page, b.load_page(s))
ZQ_WINDOW_OP(close, b.close(s))
ZQ_WINDOW_OP(destroy, b.destroy(s))
#undef ZQ_WINDOW_OP

void Window::set_decorations(bool on) {
    on_main(backend_.get(), state_, [on](Backend& b, WindowState& s) { b.set_decorations(s, on); });
}
void Window::set_always_on_top(bool on) {
    on_main(backend_.get(), state_,
            [on](Backend& b, WindowState& s) { b.set_always_on_top(s, on); });
}
void Window::set_position(Position p) {
    on_main(backend_.get(), state_, [p](Backend& b, WindowState& s) { b.set_position(s, p); });
}
void Window::set_size(Size size) {
    on_main(backend_.get(), state_, [size](Backend& b, WindowState& s) { b.set_size(s, size); });
}
void Window::set_zoom(double factor) {
    on_main(backend_.get(), state_,
            [factor](Backend& b, WindowState& s) { b.set_zoom(s, factor); });
}
void Window::eval(const std::string& script) {
    on_main(backend_.get(), state_, [script](Backend& b, WindowState& s) { b.eval(s, script); });
}

bool Window::is_visible() const {
    return valid() && backend_->is_visible(*state_);
}
bool Window::is_minimized() const {
    return valid() && backend_->is_minimized(*state_);
}
bool Window::is_maximized() const {
    return valid() && backend_->is_maximized(*state_);
}
bool Window::is_focused() const {
    return valid() && backend_->is_focused(*state_);
}
std::optional<std::uint64_t> Window::native_id() const {
    return valid() ? backend_->native_id(*state_) : std::nullopt;
}
double Window::scale_factor() const {
    return valid() ? backend_->scale_factor(*state_) : 1.0;
}
std::optional<Position> Window::outer_position() const {
    return valid() ? backend_->outer_position(*state_) : std::nullopt;
}
std::optional<Size> Window::outer_size() const {
    return valid() ? backend_->outer_size(*state_) : std::nullopt;
}

}  // namespace zq_webview
