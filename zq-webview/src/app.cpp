#include "zq_webview/app.hpp"

#include <boost/json/serialize.hpp>
#include <zq/utf8.hpp>

#include "restart.hpp"
#include "zq_webview/backend.hpp"
#include "zq_webview/context.hpp"

namespace zq_webview {

namespace json = boost::json;

App::App(std::shared_ptr<Backend> backend) : backend_(std::move(backend)) {
    backend_->bind(*this);
}

App::~App() = default;

void App::set_handlers(Handlers handlers) {
    handlers_ = std::move(handlers);
}

zq::Result<Window, std::string> App::create_window(const WindowDefinition& definition) {
    if (definition.label.empty()) return zq::fail(std::string("a window needs a label"));
    if (get_window(definition.label))
        return zq::fail("a window labelled `" + definition.label + "` already exists");
    auto created = backend_->create_window(definition);
    if (!created) return zq::fail(std::move(created).error());
    return Window(backend_, std::move(created).value());
}

std::optional<Window> App::get_window(const std::string& label) const {
    for (auto& state : backend_->windows())
        if (state->label == label && !state->destroyed) return Window(backend_, state);
    return std::nullopt;
}

std::vector<Window> App::windows() const {
    std::vector<Window> out;
    for (auto& state : backend_->windows())
        if (!state->destroyed) out.emplace_back(backend_, state);
    return out;
}

void App::emit(const std::string& event, const json::value& payload) {
    auto text = zq::to_valid_utf8(json::serialize(payload));
    backend_->post_to_main([this, event, text = std::move(text)] {
        for (auto& state : backend_->windows())
            if (!state->destroyed) backend_->deliver_event(*state, event, text);
        const auto listeners = listeners_;  // a listener may add listeners
        for (auto& [name, listener] : listeners)
            if (name == event) listener(text);
    });
}

void App::listen(const std::string& event, EventListener listener) {
    if (backend_->on_main_thread()) {
        listeners_.emplace_back(event, std::move(listener));
        return;
    }
    backend_->post_to_main([this, event, listener = std::move(listener)]() mutable {
        listeners_.emplace_back(event, std::move(listener));
    });
}

void App::emit_to(const std::string& label, const std::string& event, const json::value& payload) {
    auto text = zq::to_valid_utf8(json::serialize(payload));
    backend_->post_to_main([this, label, event, text = std::move(text)] {
        for (auto& state : backend_->windows())
            if (!state->destroyed && state->label == label)
                backend_->deliver_event(*state, event, text);
    });
}

void App::request_exit(int code) {
    backend_->post_to_main([this, code] {
        if (exiting_) return;
        bool prevented = false;
        ExitRequested request{code, [&prevented] { prevented = true; }};
        if (handlers_.exit_requested) handlers_.exit_requested(*this, request);
        if (!prevented) finish_exit(code);
    });
}

zq::Status<std::string> App::restart_now() {
    if (exiting_) return zq::fail(std::string("restart: the application is already exiting"));
    // The successor must find the single-instance socket free, or it would hand its launch to
    // this process and end.
    if (release_instance_) release_instance_();
    auto started = spawn_successor();
    if (!started) {
        if (reclaim_instance_) {
            if (auto back = reclaim_instance_(); !back)
                return zq::fail(started.error() + "; " + back.error());
        }
        return started;
    }
    // The successor runs: this process gives way whatever the exit handlers would prefer. Code 0
    // tells them to leave the daemon alone.
    ExitRequested request{0, [] {}};
    if (handlers_.exit_requested) handlers_.exit_requested(*this, request);
    finish_exit(0);
    return zq::ok();
}

void App::restart() {
    backend_->post_to_main([this] { (void)restart_now(); });
}

void App::finish_exit(int code) {
    exiting_ = true;
    if (handlers_.exit) handlers_.exit(*this, Exit{code});
    backend_->quit(code);
}

int App::run(std::function<void(App&)> setup) {
    return backend_->run_loop([this, setup = std::move(setup)] {
        if (setup) setup(*this);
    });
}

void App::window_destroyed(const std::shared_ptr<WindowState>& window) {
    if (handlers_.window_event) {
        Window handle(backend_, window);
        handlers_.window_event(*this, handle, WindowEvent{WindowEventKind::Destroyed});
    }
    for (auto& state : backend_->windows())
        if (!state->destroyed) return;
    // The last window is gone: ask whether the application should end.
    if (exiting_) return;
    bool prevented = false;
    ExitRequested request{std::nullopt, [&prevented] { prevented = true; }};
    if (handlers_.exit_requested) handlers_.exit_requested(*this, request);
    if (!prevented) finish_exit(0);
}

void App::deliver_window_event(const std::shared_ptr<WindowState>& window, WindowEvent event) {
    if (!handlers_.window_event) return;
    Window handle(backend_, window);
    handlers_.window_event(*this, handle, event);
}

void App::deliver_page_load(const std::shared_ptr<WindowState>& window, PageLoadKind kind,
                            const std::string& url) {
    if (!handlers_.page_load) return;
    Window handle(backend_, window);
    handlers_.page_load(*this, handle, kind, url);
}

void App::deliver_second_instance(SecondInstance launch) {
    if (handlers_.second_instance) handlers_.second_instance(*this, launch);
}

void App::deliver_invocation(Invocation invocation) {
    // Only pages that the application serves itself may reach the bridge.
    const bool local =
        invocation.origin == kOrigin || invocation.origin.rfind(std::string(kOrigin) + "/", 0) == 0;
    if (!local) {
        invocation.responder.reject(
            json::value("Command " + invocation.command + " not allowed by ACL"));
        return;
    }
    if (invocation.command.rfind("plugin:", 0) == 0) {
        run_facility(invocation);
        return;
    }
    if (!handlers_.command) {
        invocation.responder.reject(json::value("command " + invocation.command + " not found"));
        return;
    }
    handlers_.command(*this, std::move(invocation));
}

}  // namespace zq_webview
