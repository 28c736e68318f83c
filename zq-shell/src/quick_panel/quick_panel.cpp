// The quick panel bound to the application: managed states, start-up, the toggle, the window and
// its show protocol, and the blur rule.

#include "quick_panel/quick_panel.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <thread>
#include <zq_desktop/shortcuts/settings_update.hpp>
#include <zq_observability/log.hpp>
#include <zq_webview/backend.hpp>

#include "app/async_runtime.hpp"
#include "quick_panel/blocking.hpp"
#include "quick_panel/internal.hpp"

namespace zq_shell::quick_panel {
namespace {

namespace asio = boost::asio;
namespace log = zq_observability::log;
namespace qp = zq_desktop::quick_panel;
namespace sc = zq_desktop::shortcuts;
using detail::services_of;
using detail::state_of;

constexpr std::string_view kTarget = "zq_shell::quick_panel";
constexpr std::string_view kStartupTarget = "zq_shell::bootstrap";
const std::string kLabel(qp::kQuickPanelWindowLabel);
// Half the transparent margin that the panel's size includes around the page's card.
constexpr double kOpaqueInset = 16;

// A hidden panel is never the window in front, whatever its native id; this stands for it while
// the desktop cannot name the window (a windowing system without window ids).
constexpr zq_platform::NativeWindow kHiddenPanel = ~zq_platform::NativeWindow{0};

class WebviewPanelWindow : public qp::PanelWindow {
  public:
    WebviewPanelWindow(zq_webview::App& app, zq_webview::Window window,
                       QuickPanelServices& services)
        : app_(app), window_(std::move(window)), services_(services) {}

    bool is_visible() override { return window_.is_visible(); }
    bool is_focused() override { return window_.is_focused(); }
    void show() override {
        window_.show();
        // The toolkit's own request first; the activation through the focus facility follows.
        window_.set_focus();
    }
    void hide() override { window_.hide(); }
    // Placement works with the margin included; an opaque panel is the card alone, where the
    // card of a translucent one would be.
    zq::Status<std::string> set_size(qp::PanelSize logical) override {
        if (!window_.valid()) return zq::fail(std::string("quick panel window was destroyed"));
        const double inset = services_.opaque_inset;
        window_.set_size({logical.width - 2 * inset, logical.height - 2 * inset});
        return zq::ok();
    }
    zq::Status<std::string> set_position(qp::PanelPoint logical) override {
        if (!window_.valid()) return zq::fail(std::string("quick panel window was destroyed"));
        const double inset = services_.opaque_inset;
        window_.set_position({logical.x + inset, logical.y + inset});
        return zq::ok();
    }
    std::optional<zq_platform::NativeWindow> native_handle() override {
        if (auto id = window_.native_id()) return static_cast<zq_platform::NativeWindow>(*id);
        if (!window_.is_visible()) return kHiddenPanel;
        return std::nullopt;
    }
    zq::Status<std::string> emit_prepare_show() override {
        app_.emit_to(kLabel, std::string(qp::kPrepareShowEvent), nullptr);
        return zq::ok();
    }

  private:
    zq_webview::App& app_;
    zq_webview::Window window_;
    QuickPanelServices& services_;
};

// Runs `fn` with the panel's context; the window adapter lives as long as the call.
template <class F>
decltype(auto) with_context(zq_webview::App& app, F&& fn) {
    auto services = services_of(app);
    std::optional<WebviewPanelWindow> adapter;
    qp::QuickPanelContext context{*services->platform.focus,
                                  *services->platform.geometry,
                                  services->tracker,
                                  services->placement,
                                  services->show_clock,
                                  [&]() -> qp::PanelWindow* {
                                      auto window = app.get_window(kLabel);
                                      if (!window || !window->valid()) return nullptr;
                                      adapter.emplace(app, *window, *services);
                                      return &*adapter;
                                  },
                                  [&app] { pre_create_quick_panel(app); },
                                  services->platform.now};
    return fn(context);
}

sc::DoubleTapModifier to_code(zq_desktop::shell_settings::QuickPanelDoubleTapModifier modifier) {
    using M = zq_desktop::shell_settings::QuickPanelDoubleTapModifier;
    switch (modifier) {
        case M::Alt:
            return sc::DoubleTapModifier::Alt;
        case M::Control:
            return sc::DoubleTapModifier::Control;
        case M::Meta:
            return sc::DoubleTapModifier::Meta;
        case M::Disabled:
            break;
    }
    return sc::DoubleTapModifier::None;
}

// The monitor's trigger: only hands the toggle request to the main thread.
void dispatch_double_tap_trigger(zq_webview::App& app) {
    try {
        app.backend().post_to_main([&app] { request_quick_panel_toggle(app); });
    } catch (const std::exception& e) {
        log::error(kTarget, "Failed to dispatch modifier double-tap trigger to main thread",
                   {{"error", e.what()}});
    }
}

std::optional<std::chrono::steady_clock::time_point> last_shown_at(zq_webview::App& app) {
    return with_context(app,
                        [](qp::QuickPanelContext& c) { return qp::quick_panel_last_shown_at(c); });
}

// A show prepared after the blur counts as the focus coming back: that show is not focused until
// its page has finalized it and the window manager has acted, which under load takes longer than
// the verification waits, and hiding it then would swallow the user's new show.
void verify_quick_panel_blur(zq_webview::App& app, zq_webview::Window window) {
    auto runtime = app.state<app::AsyncRuntime>();
    if (!runtime) return;
    const auto shown_at_blur = last_shown_at(app);
    auto timer = std::make_shared<asio::steady_timer>(runtime->executor(), qp::kBlurVerifyDelay);
    timer->async_wait([&app, timer, window, shown_at_blur](boost::system::error_code ec) mutable {
        if (ec) return;
        app.backend().post_to_main([&app, window, shown_at_blur]() mutable {
            const bool shown_since = last_shown_at(app) != shown_at_blur;
            if (qp::should_hide_after_blur(shown_since || window.is_focused())) window.hide();
        });
    });
}

// The start-up application of the stored modifier; holds the update lock until it has logged.
asio::awaitable<void> start_double_tap_listener(
    std::shared_ptr<KeyboardShortcutsUpdateLock::Guard> guard,
    std::shared_ptr<ModifierDoubleTapMonitor> monitor, sc::DoubleTapModifier code,
    asio::thread_pool& pool) {
    auto apply = [&monitor, code] { sc::start_double_tap_listener(*monitor, code); };
    try {
        co_await detail::run_blocking(pool, apply);
    } catch (const std::exception& e) {
        log::error(kStartupTarget, "Quick panel modifier double-tap startup task failed",
                   {{"error", e.what()}});
    }
    guard->release();
}

}  // namespace

QuickPanelServices::QuickPanelServices(QuickPanelPlatform p) : platform(std::move(p)) {
    detail::fill_missing_facilities(platform, "not provided by this session");
}

void install_quick_panel_state(zq_webview::App& app, QuickPanelPlatform platform) {
    app.manage(std::make_shared<QuickPanelServices>(std::move(platform)));
    app.manage(std::make_shared<QuickPanelToggleController>());
    app.manage(std::make_shared<CurrentShortcuts>());
    app.manage(std::make_shared<KeyboardShortcutsUpdateLock>());
    if (!app.state<ModifierDoubleTapMonitor>()) {
        auto services = app.state<QuickPanelServices>();
        app.manage(std::make_shared<ModifierDoubleTapMonitor>(
            services->platform.probe_factory, [&app] { dispatch_double_tap_trigger(app); },
            services->platform.monitor_options));
    }
}

void ensure_quick_panel_state(zq_webview::App& app) {
    if (app.state<QuickPanelServices>()) return;
    auto platform = open_desktop_quick_panel_platform();
    platform.geometry = detail::with_toolkit_scale(std::move(platform.geometry), app.backend_ptr());
    install_quick_panel_state(app, std::move(platform));
}

// ---- Start-up

void set_quick_panel_position_preference(zq_webview::App& app,
                                         zq_desktop::shell_settings::QuickPanelPosition position) {
    services_of(app)->placement.set_quick_panel_position_preference(
        position == zq_desktop::shell_settings::QuickPanelPosition::FollowCursor
            ? qp::QuickPanelPosition::FollowCursor
            : qp::QuickPanelPosition::Center);
}

void initialize_quick_panel_controller(zq_webview::App& app, bool enabled) {
    if (state_of<QuickPanelToggleController>(app)->initialize(enabled)) {
        request_quick_panel_toggle(app);
    }
}

zq::Status<std::string> start_double_tap_detector(
    zq_webview::App& app, zq_desktop::shell_settings::QuickPanelDoubleTapModifier modifier) {
    auto monitor = state_of<ModifierDoubleTapMonitor>(app);
    const auto code = to_code(modifier);
    if (code == sc::DoubleTapModifier::None) return zq::ok();
    auto reserved = state_of<KeyboardShortcutsUpdateLock>(app)->try_lock();
    if (!reserved) {
        return zq::fail("failed to reserve shortcut startup transition: " + reserved.error());
    }
    auto runtime = app.state<app::AsyncRuntime>();
    if (!runtime) return zq::fail(std::string("asynchronous runtime is not registered"));
    auto guard = std::make_shared<KeyboardShortcutsUpdateLock::Guard>(std::move(reserved).value());
    asio::co_spawn(
        runtime->executor(),
        start_double_tap_listener(std::move(guard), std::move(monitor), code, runtime->blocking()),
        asio::detached);
    return zq::ok();
}

void pre_create_quick_panel(zq_webview::App& app, bool defer_page) {
    if (app.get_window(kLabel)) return;
    zq_webview::WindowDefinition d;
    d.label = kLabel;
    d.defer_page_load = defer_page;
    d.url = std::string(qp::kQuickPanelPage);
    d.title = std::string(qp::kQuickPanelTitle);
    d.width = qp::kCollapsedPanelSize.width;
    d.height = qp::kCollapsedPanelSize.height;
    d.x = qp::kOffScreenPosition.x;
    d.y = qp::kOffScreenPosition.y;
    d.visible = false;
    d.resizable = false;
    d.decorations = false;
    d.transparent = true;
    d.always_on_top = true;
    d.skip_taskbar = true;
    d.devtools = qp::is_development_env();
    // See-through pixels are black without a compositing manager: no margin, no transparency.
    auto services = services_of(app);
    services->opaque_inset = 0;
    if (!app.backend().is_composited()) {
        d.transparent = false;
        d.width -= 2 * kOpaqueInset;
        d.height -= 2 * kOpaqueInset;
        d.initialization_scripts.emplace_back("window.__ZQ_OPAQUE_WINDOW__ = true;");
    }
    auto created = app.create_window(d);
    if (!created) {
        log::error(kTarget, "Failed to pre-create quick panel window",
                   {{"error", created.error()}});
        return;
    }
    if (!d.transparent) services->opaque_inset = kOpaqueInset;
    log::info(kTarget, "Quick panel window pre-created");
}

// ---- Run time

void load_quick_panel_page(zq_webview::App& app) {
    app.backend().post_to_main([&app] {
        if (auto window = app.get_window(kLabel); window && window->valid()) window->load_page();
    });
}

void request_quick_panel_toggle(zq_webview::App& app) {
    auto controller = state_of<QuickPanelToggleController>(app);
    // A press before the page is ready is queued until the page reports ready: it must load.
    if (!controller->flags().frontend_ready) load_quick_panel_page(app);
    qp::request_quick_panel_toggle(*controller, [&app]() -> zq::Status<std::string> {
        try {
            app.backend().post_to_main([&app] { toggle_quick_panel(app); });
        } catch (const std::exception& e) {
            return zq::fail(std::string(e.what()));
        }
        return zq::ok();
    });
}

void handle_quick_panel_window_event(zq_webview::App& app, zq_webview::Window& window,
                                     const zq_webview::WindowEvent& event) {
    if (window.label() != kLabel) return;
    if (event.kind == zq_webview::WindowEventKind::CloseRequested) {
        // The panel is made once and kept: a close from the window manager only hides it.
        if (event.prevent_close) event.prevent_close();
        window.hide();
        return;
    }
    const bool lost_focus = event.kind == zq_webview::WindowEventKind::Blurred ||
                            (event.kind == zq_webview::WindowEventKind::Focused && !event.focused);
    if (!lost_focus) return;
    const bool verify = with_context(
        app, [](qp::QuickPanelContext& c) { return qp::quick_panel_blur_needs_verification(c); });
    if (verify) verify_quick_panel_blur(app, window);
}

void stop_double_tap_monitor(zq_webview::App& app) {
    if (auto monitor = app.state<ModifierDoubleTapMonitor>()) monitor->stop_double_tap_monitor();
}

// ---- Main-thread operations

void toggle_quick_panel(zq_webview::App& app) {
    with_context(app, [](qp::QuickPanelContext& c) { qp::toggle_quick_panel(c); });
}
void show_quick_panel(zq_webview::App& app) {
    with_context(app, [](qp::QuickPanelContext& c) { qp::show_quick_panel(c); });
}
void close_quick_panel(zq_webview::App& app) {
    with_context(app, [](qp::QuickPanelContext& c) { qp::close_quick_panel(c); });
}
void show_and_focus_quick_panel(zq_webview::App& app) {
    with_context(app, [](qp::QuickPanelContext& c) { qp::show_and_focus_quick_panel(c); });
}
void apply_quick_panel_layout(zq_webview::App& app, double scale, bool preview_expanded) {
    with_context(app, [&](qp::QuickPanelContext& c) {
        qp::apply_quick_panel_layout(c, scale, preview_expanded);
    });
}
qp::QuickPanelExpandSide resolve_quick_panel_expand_side(zq_webview::App& app, double scale) {
    return with_context(app, [&](qp::QuickPanelContext& c) {
        return qp::resolve_quick_panel_expand_side(c, scale);
    });
}

}  // namespace zq_shell::quick_panel
