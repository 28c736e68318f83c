#include "app/main_window.hpp"

#include <charconv>
#include <zq_observability/log.hpp>
#include <zq_webview/backend.hpp>
#include <zq_webview/context.hpp>

#include "commands/window_chrome.hpp"

namespace zq_shell::app {

namespace log = zq_observability::log;
constexpr std::string_view kTarget = "zq_shell::main_window";

bool take_reveal_when_ready(MainWindowLoadState& s) {
    if (s.generation == 0 || s.destroyed || !s.reveal_pending) return false;
    const bool ready = s.reveal_forced ||
                       (s.page_loaded && s.frontend_ready &&
                        (!s.daemon_connected_at_creation || s.content_presented || s.restoring));
    if (!ready) return false;
    s.reveal_pending = false;
    return true;
}

void reveal_window(zq_webview::Window& window) {
    window.unminimize();
    window.show();
    window.set_focus();
}

MainWindow::MainWindow(zq_webview::App& app, Scheduler schedule,
                       std::function<bool()> daemon_connected, Timings timings)
    : app_(app),
      schedule_(std::move(schedule)),
      daemon_connected_(std::move(daemon_connected)),
      timings_(timings) {}

void MainWindow::show() {
    if (app_.backend().on_main_thread()) {
        show_on_main();
        return;
    }
    app_.backend().post_to_main([this] { show_on_main(); });
}

void MainWindow::show_on_main() {
    std::lock_guard creation(creation_);
    auto existing = app_.get_window("main");
    if (!existing) {
        std::uint64_t generation;
        {
            std::lock_guard lock(state_mutex_);
            state_ = MainWindowLoadState{state_.generation + 1};
            generation = state_.generation;
        }
        const bool connected = daemon_connected_ && daemon_connected_();
        {
            std::lock_guard lock(state_mutex_);
            state_.daemon_connected_at_creation = connected;
        }
        const auto* context = app_.context();
        const auto* definition = context ? context->window("main") : nullptr;
        if (!definition) {
            log::error(kTarget, "Failed to recreate main window from config",
                       {{"error",
                         "the main window definition is missing from the application "
                         "configuration"}});
            return;
        }
        auto d = *definition;
        // The page draws its own title bar and frame.
        d.transparent = false;
        d.decorations = false;
        // The reveal comes at the page's first commit, before WebKit has drawn anything.
        d.show_painted = true;
        d.initialization_scripts.emplace_back("window.__ZQ_WINDOW_FRAME_DEFAULT__ = 'custom';");
        d.initialization_scripts.push_back("window.__ZQ_MAIN_WINDOW_GENERATION__ = '" +
                                           std::to_string(generation) + "';");
        auto built = app_.create_window(d);
        if (!built) {
            log::error(kTarget, "Failed to recreate main window from config",
                       {{"error", built.error()}});
            return;
        }
        generations_[built->id()] = generation;
        if (schedule_)
            schedule_(timings_.fallback, [this, generation] {
                app_.backend().post_to_main([this, generation] { readiness_timeout(generation); });
            });
        log::info(kTarget, "Main window created from config");
        existing = *built;
    }
    bool reveal;
    {
        std::lock_guard lock(state_mutex_);
        state_.reveal_pending = true;
        reveal = take_reveal_when_ready(state_);
    }
    if (reveal)
        reveal_window(*existing);
    else
        log::info(kTarget, "Main window reveal deferred until page and frontend are ready");
}

std::uint64_t MainWindow::generation_of(const zq_webview::Window& window) const {
    auto it = generations_.find(window.id());
    return it == generations_.end() ? 0 : it->second;
}

void MainWindow::reveal_current(const char* message, std::uint64_t generation) {
    // The window list belongs to the main thread, where windows come and go; the page's report
    // of its content arrives on the runtime.
    if (!app_.backend().on_main_thread()) {
        app_.backend().post_to_main(
            [this, message, generation] { reveal_current(message, generation); });
        return;
    }
    auto window = app_.get_window("main");
    // By now the window the decision was made for may have been closed and another created.
    if (!window || generation_of(*window) != generation) return;
    reveal_window(*window);
    log::info(kTarget, message, {{"generation", generation}});
}

void MainWindow::on_page_load(zq_webview::Window& window, zq_webview::PageLoadKind kind) {
    if (kind != zq_webview::PageLoadKind::Finished) return;
    const auto generation = generation_of(window);
    if (schedule_)
        schedule_(timings_.restore, [this, generation] {
            app_.backend().post_to_main([this, generation] { restore_elapsed(generation); });
        });
    bool reveal = false;
    {
        std::lock_guard lock(state_mutex_);
        if (state_.generation != generation) return;
        state_.page_loaded = true;
        reveal = take_reveal_when_ready(state_);
    }
    if (reveal) {
        reveal_window(window);
        log::info(kTarget, "Main window revealed after page and frontend became ready",
                  {{"generation", generation}});
    }
}

void MainWindow::restore_elapsed(std::uint64_t generation) {
    bool reveal = false;
    {
        std::lock_guard lock(state_mutex_);
        if (state_.generation != generation) return;
        state_.restoring = true;
        reveal = take_reveal_when_ready(state_);
    }
    if (reveal) reveal_current("Main window revealed while restoration continues", generation);
}

bool MainWindow::commit_frontend_ready(std::uint64_t generation) {
    std::lock_guard lock(state_mutex_);
    if (state_.generation != generation) return false;
    state_.frontend_ready = true;
    return take_reveal_when_ready(state_);
}

void MainWindow::presentation_ready(const std::string& caller_label,
                                    const std::string& generation_text) {
    auto generation = commands::window_chrome::parse_window_generation(generation_text);
    if (!generation || caller_label != "main") return;
    bool reveal = false;
    std::function<void()> listener;
    {
        std::lock_guard lock(state_mutex_);
        if (state_.generation != *generation) return;
        state_.content_presented = true;
        reveal = take_reveal_when_ready(state_);
        listener = presented_listener_;
    }
    if (reveal) reveal_current("Main window revealed with restored content", *generation);
    if (listener) listener();
}

void MainWindow::set_presented_listener(std::function<void()> listener) {
    std::lock_guard lock(state_mutex_);
    presented_listener_ = std::move(listener);
}

void MainWindow::readiness_timeout(std::uint64_t generation) {
    auto window = app_.get_window("main");
    if (!window) return;
    bool reveal = false;
    {
        std::lock_guard lock(state_mutex_);
        if (state_.generation != generation || state_.reveal_forced) return;
        state_.reveal_forced = true;
        reveal = take_reveal_when_ready(state_);
    }
    if (reveal) {
        log::warn(kTarget, "Main window readiness timed out; revealing the existing window",
                  {{"generation", generation},
                   {"error_kind", "main_window_readiness_timeout"},
                   {"retryable", false}});
        reveal_window(*window);
    }
}

void MainWindow::on_destroyed(zq_webview::Window& window) {
    const auto generation = generation_of(window);
    generations_.erase(window.id());
    std::lock_guard lock(state_mutex_);
    if (state_.generation == generation) {
        state_.destroyed = true;
        state_.reveal_pending = false;
    }
}

MainWindowLoadState MainWindow::snapshot() const {
    std::lock_guard lock(state_mutex_);
    return state_;
}

}  // namespace zq_shell::app
