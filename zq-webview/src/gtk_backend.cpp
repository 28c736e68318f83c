// GTK 3 + WebKitGTK 4.1 backend. Needs the Debian packages libgtk-3-dev and libwebkit2gtk-4.1-dev.
//
// Pages load from our own scheme (zq://localhost/…) answered from the asset table. The bridge rides
// a script message handler with reply; events reach pages through evaluate_javascript. Navigation
// to anything that is not ours never happens inside a webview: allowed URLs go to the system's
// handler.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <boost/json.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <zq/utf8.hpp>
#include <zq_json/document.hpp>
#include <zq_platform/private_files.hpp>

#include "color_scheme.hpp"
#include "gio_opener.hpp"
#include "gtk_dialog.hpp"
#include "gtk_native.hpp"
#include "zq_webview/glib_ptr.hpp"
#include "zq_webview/gtk.hpp"
#include "zq_webview/main_thread.hpp"

namespace zq_webview {

namespace json = boost::json;

namespace {

using UserScriptPtr = UniqueC<WebKitUserScript, webkit_user_script_unref>;
using ScriptReplyPtr = UniqueC<WebKitScriptMessageReply, webkit_script_message_reply_unref>;
using ApplicationInfoPtr = UniqueC<WebKitApplicationInfo, webkit_application_info_unref>;
using CairoSurfacePtr = UniqueC<cairo_surface_t, cairo_surface_destroy>;

// The content manager keeps its own reference to every script it is given.
void add_document_start_script(WebKitUserContentManager* content, const std::string& source) {
    UserScriptPtr script(
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(content, script.get());
}

std::string js_string(std::string_view text) {
    return json::serialize(json::value(text));
}

bool is_our_page(std::string_view uri) {
    const std::string prefix = std::string(kOrigin);
    return uri == prefix || uri.rfind(prefix + "/", 0) == 0;
}

}  // namespace

struct GtkWindowState : WindowState {
    using WindowState::WindowState;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    GObjectPtr<WebKitUserContentManager> content;
    bool minimized = false;
    bool maximized = false;
    // The size last asked for, and how many more times a fixed-size window asks for it again
    // when the window manager puts it back at another size (see on_configure).
    std::optional<std::pair<int, int>> requested_size;
    // The page's address until its load starts (kept only while the load is deferred).
    std::string deferred_uri;
    int reasserts_left = 0;
    // A show of a window that is shown painted (see show()): veiled until its page has gone
    // through a frame and the view has drawn it. The number ties late answers to their show.
    bool show_painted = false;
    bool unveil_pending = false;
    bool frame_passed = false;
    unsigned unveil_number = 0;
    gulong after_paint_handler = 0;
    guint unveil_limit_source = 0;
    // The picture the window was unveiled with is still its X background.
    bool unveil_picture_set = false;
};

namespace {

// Answers that arrive after their show may find the window gone or shown anew.
struct UnveilTicket {
    std::weak_ptr<GtkWindowState> window;
    unsigned number = 0;
    std::shared_ptr<GtkWindowState> current() const {
        auto w = window.lock();
        if (!w || w->destroyed || !w->window || !w->unveil_pending || w->unveil_number != number)
            return nullptr;
        return w;
    }
};

// Resolves once the page has gone through a rendering update after the call, and the update's
// frame has left for the view: the next animation frame renders, a task after it runs once that
// rendering is done. Its own script world, so nothing a page does to its globals changes it.
constexpr const char* kAfterNextFrame =
    "await new Promise(done => requestAnimationFrame(() => "
    "requestAnimationFrame(() => setTimeout(done))));";
constexpr const char* kUnveilWorld = "zq-unveil";

// A page that never draws (a stuck web process) still gets its window shown, as it is.
constexpr guint kUnveilLimitMs = 1500;

// The view's picture in device pixels; none while it cannot draw (not allocated).
CairoSurfacePtr view_picture(WebKitWebView* view) {
    auto* widget = GTK_WIDGET(view);
    const int scale = gtk_widget_get_scale_factor(widget);
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    if (width <= 1 || height <= 1) return {};
    CairoSurfacePtr surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale));
    cairo_surface_set_device_scale(surface.get(), scale, scale);
    auto* cr = cairo_create(surface.get());
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface.get());
    return surface;
}

// A view that has not received its page's first frame draws nothing at all: every pixel stays
// clear. Anything drawn, even a flat page, is the page.
bool has_drawn(cairo_surface_t* picture) {
    const auto* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    const int width = cairo_image_surface_get_width(picture);
    const int height = cairo_image_surface_get_height(picture);
    if (!data) return false;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t{y} * stride);
        for (int x = 0; x < width; ++x)
            if (row[x] != 0) return true;
    }
    return false;
}

}  // namespace

class GtkBackend : public Backend, public std::enable_shared_from_this<GtkBackend> {
  public:
    GtkBackend(std::shared_ptr<const Context> context, GtkOptions options)
        : context_(std::move(context)),
          options_(std::move(options)),
          main_thread_(std::this_thread::get_id()),
          gpu_rendering_(has_gpu_render_node()) {
        GObjectPtr<WebKitWebsiteDataManager> data;
        if (options_.data_dir.empty()) {
            data = adopt(webkit_website_data_manager_new_ephemeral());
        } else {
            auto base = options_.data_dir.string();
            auto cache = (options_.data_dir / "cache").string();
            // WebKit makes its own folders with the umask and its files 0644: folders of the
            // user's alone above them keep local storage and caches private. One that cannot be
            // made is WebKit's to report when it writes there.
            if (auto ec = zq_platform::create_private_folders(options_.data_dir / "cache"))
                g_warning("web data folder %s not created: %s", cache.c_str(),
                          ec.message().c_str());
            data = adopt(webkit_website_data_manager_new("base-data-directory", base.c_str(),
                                                         "base-cache-directory", cache.c_str(),
                                                         nullptr));
        }
        // One context for every window, so local storage and its storage events are shared.
        web_context_ = adopt(webkit_web_context_new_with_website_data_manager(data.get()));
        webkit_web_context_register_uri_scheme(web_context_.get(), std::string(kScheme).c_str(),
                                               &GtkBackend::on_scheme_request, this, nullptr);
        auto* security = webkit_web_context_get_security_manager(web_context_.get());
        webkit_security_manager_register_uri_scheme_as_secure(security, "zq");
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "zq");
        if (options_.allow_automation) {
            webkit_web_context_set_automation_allowed(web_context_.get(), TRUE);
            g_signal_connect(web_context_.get(), "automation-started",
                             G_CALLBACK(&GtkBackend::on_automation_started), this);
        }
    }

    ~GtkBackend() override {
        for (auto& w : windows_)
            if (w->window && !w->destroyed) gtk_widget_destroy(w->window);
    }

    void bind(App& app) override { app_ = &app; }

    zq::Result<std::shared_ptr<WindowState>, std::string> create_window(
        const WindowDefinition& d) override {
        auto state = std::make_shared<GtkWindowState>(d.label);
        state->content = adopt(webkit_user_content_manager_new());
        auto* content = state->content.get();
        add_document_start_script(content, bridge_script(d.label));
        if (options_.allow_automation)
            add_document_start_script(content, "window.__ZQ_AUTOMATION__ = true;");
        for (const auto& source : d.initialization_scripts)
            add_document_start_script(content, source);
        webkit_user_content_manager_register_script_message_handler_with_reply(content, "zq",
                                                                               nullptr);
        g_signal_connect(content, "script-message-with-reply-received::zq",
                         G_CALLBACK(&GtkBackend::on_script_message), state.get());

        // The view's settings are complete before it exists, as its page will read them. With no
        // GPU, GL compositing runs on the CPU through llvmpipe: every frame wakes its threads
        // and its buffers hold about 80 MB in the web process. Painting without it costs less
        // of both; with a GPU the default stays.
        auto settings = adopt(webkit_settings_new());
        webkit_settings_set_enable_developer_extras(settings.get(), d.devtools);
        webkit_settings_set_javascript_can_access_clipboard(settings.get(), FALSE);
        if (!gpu_rendering_)
            webkit_settings_set_hardware_acceleration_policy(
                settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

        // Every window after the first shares a web process with a window that is still open:
        // one more process per window costs more memory than any page of ours. The process
        // stays while any page uses it, so closing the window that started it costs the others
        // nothing. Each view keeps its own content manager: the bridge script names the window.
        if (auto* related = live_view())
            state->view = WEBKIT_WEB_VIEW(
                g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                             content, "settings", settings.get(), "is-controlled-by-automation",
                             options_.allow_automation, nullptr));
        else
            state->view = WEBKIT_WEB_VIEW(
                g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_.get(),
                             "user-content-manager", content, "settings", settings.get(),
                             "is-controlled-by-automation", options_.allow_automation, nullptr));

        state->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        auto* win = GTK_WINDOW(state->window);
        // Each window is a group of its own. GTK drops a close request for every window of a
        // group while something in it holds a grab (a page's open select list does), so in one
        // shared group a list left open in the quick panel made the main window deaf to closes.
        auto group = adopt(gtk_window_group_new());
        gtk_window_group_add_window(group.get(), win);
        gtk_window_set_title(win, d.title.c_str());
        const double width = std::max(d.width, d.min_width.value_or(0));
        const double height = std::max(d.height, d.min_height.value_or(0));
        gtk_window_set_default_size(win, static_cast<int>(width), static_cast<int>(height));
        if (d.min_width || d.min_height) {
            GdkGeometry hints{};
            hints.min_width = static_cast<int>(d.min_width.value_or(0));
            hints.min_height = static_cast<int>(d.min_height.value_or(0));
            gtk_window_set_geometry_hints(win, nullptr, &hints, GDK_HINT_MIN_SIZE);
        }
        if (d.x && d.y)
            gtk_window_move(win, static_cast<int>(*d.x), static_cast<int>(*d.y));
        else if (d.center)
            gtk_window_set_position(win, GTK_WIN_POS_CENTER);
        gtk_window_set_decorated(win, d.decorations);
        gtk_window_set_resizable(win, d.resizable);
        gtk_window_set_keep_above(win, d.always_on_top);
        gtk_window_set_skip_taskbar_hint(win, d.skip_taskbar);
        gtk_window_set_skip_pager_hint(win, d.skip_taskbar);
        gtk_window_set_accept_focus(win, d.focus);
        gtk_window_set_focus_on_map(win, d.focus);
        state->show_painted = d.show_painted;
        // Whether the window has been seen since it was unveiled (see on_visibility).
        if (d.show_painted) gtk_widget_add_events(state->window, GDK_VISIBILITY_NOTIFY_MASK);
        if (d.transparent) {
            gtk_widget_set_app_paintable(state->window, TRUE);
            if (auto* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(state->window)))
                gtk_widget_set_visual(state->window, visual);
            GdkRGBA clear{0, 0, 0, 0};
            webkit_web_view_set_background_color(state->view, &clear);
        }
        gtk_container_add(GTK_CONTAINER(state->window), GTK_WIDGET(state->view));
        gtk_widget_show(GTK_WIDGET(state->view));

        g_signal_connect(state->window, "delete-event", G_CALLBACK(&GtkBackend::on_delete),
                         state.get());
        g_signal_connect(state->window, "focus-in-event", G_CALLBACK(&GtkBackend::on_focus_in),
                         state.get());
        g_signal_connect(state->window, "focus-out-event", G_CALLBACK(&GtkBackend::on_focus_out),
                         state.get());
        g_signal_connect(state->window, "window-state-event",
                         G_CALLBACK(&GtkBackend::on_window_state), state.get());
        g_signal_connect(state->window, "configure-event", G_CALLBACK(&GtkBackend::on_configure),
                         state.get());
        g_signal_connect(state->window, "visibility-notify-event",
                         G_CALLBACK(&GtkBackend::on_visibility), state.get());
        g_signal_connect(state->view, "load-changed", G_CALLBACK(&GtkBackend::on_load_changed),
                         state.get());
        g_signal_connect(state->view, "decide-policy", G_CALLBACK(&GtkBackend::on_decide_policy),
                         state.get());
        g_signal_connect(state->view, "context-menu", G_CALLBACK(&GtkBackend::on_context_menu),
                         state.get());
        g_signal_connect(state->view, "key-press-event", G_CALLBACK(&GtkBackend::on_key_event),
                         nullptr);
        g_signal_connect(state->view, "key-release-event", G_CALLBACK(&GtkBackend::on_key_event),
                         nullptr);
        g_object_set_data(G_OBJECT(state->window), "zq-backend", this);
        g_object_set_data(G_OBJECT(state->view), "zq-backend", this);
        g_object_set_data(G_OBJECT(content), "zq-backend", this);

        windows_.push_back(state);
        std::string page = d.url;
        while (!page.empty() && page.front() == '/') page.erase(0, 1);
        state->deferred_uri = std::string(kOrigin) + "/" + page;
        if (!d.defer_page_load) load_page(*state);
        if (d.visible) gtk_widget_show(state->window);
        return std::shared_ptr<WindowState>(state);
    }

    std::vector<std::shared_ptr<WindowState>> windows() const override {
        return {windows_.begin(), windows_.end()};
    }

    static GtkWindowState& as(WindowState& s) { return static_cast<GtkWindowState&>(s); }
    static const GtkWindowState& as(const WindowState& s) {
        return static_cast<const GtkWindowState&>(s);
    }
    static GtkWindow* win(WindowState& s) { return GTK_WINDOW(as(s).window); }

    // Map, unmap and activation requests leave at once rather than when the main loop next
    // flushes: whoever waits for the window manager to act on them (the focus facility, on its
    // own connection, while this thread is busy) would otherwise wait for requests still sitting
    // in our buffer.
    //
    // A window shown painted is mapped veiled (nothing of it visible or clickable, but mapped, so
    // its page draws), and unveiled once the page has drawn a frame after the show: until WebKit
    // has drawn, the window would show black or an empty background. The page's own visibility,
    // the window manager's placement and the focus all follow the map, as for any show.
    void show(WindowState& s) override {
        auto& g = as(s);
        if (g.show_painted && !gtk_widget_get_visible(g.window) && !g.unveil_pending) {
            gtk_widget_realize(g.window);
            if (detail::veil(gtk_widget_get_window(g.window))) wait_for_frame(g);
        }
        gtk_widget_show(g.window);
        flush(s);
    }
    void hide(WindowState& s) override {
        auto& g = as(s);
        if (g.unveil_pending) {
            stop_waiting_for_frame(g);
            detail::unveil(gtk_widget_get_window(g.window), nullptr);
        }
        forget_unveil_picture(g);
        gtk_widget_hide(g.window);
        flush(s);
    }
    void set_focus(WindowState& s) override {
        gtk_window_present_with_time(win(s), gtk_get_current_event_time());
        gtk_widget_grab_focus(GTK_WIDGET(as(s).view));
        flush(s);
    }
    void minimize(WindowState& s) override { gtk_window_iconify(win(s)); }
    void unminimize(WindowState& s) override { gtk_window_deiconify(win(s)); }
    void maximize(WindowState& s) override { gtk_window_maximize(win(s)); }
    void unmaximize(WindowState& s) override { gtk_window_unmaximize(win(s)); }
    void start_dragging(WindowState& s) override {
        auto* display = gdk_display_get_default();
        auto* seat = gdk_display_get_default_seat(display);
        auto* pointer = gdk_seat_get_pointer(seat);
        int x = 0;
        int y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        gtk_window_begin_move_drag(win(s), 1, x, y, gtk_get_current_event_time());
    }
    void set_decorations(WindowState& s, bool on) override { gtk_window_set_decorated(win(s), on); }
    void set_always_on_top(WindowState& s, bool on) override {
        gtk_window_set_keep_above(win(s), on);
    }
    void set_position(WindowState& s, Position p) override {
        gtk_window_move(win(s), static_cast<int>(p.x), static_cast<int>(p.y));
    }
    void set_size(WindowState& s, Size size) override {
        auto& g = as(s);
        g.requested_size = {static_cast<int>(size.width), static_cast<int>(size.height)};
        g.reasserts_left = 2;
        gtk_window_resize(win(s), g.requested_size->first, g.requested_size->second);
    }
    void set_zoom(WindowState& s, double factor) override {
        webkit_web_view_set_zoom_level(as(s).view, factor);
    }
    void close(WindowState& s) override {
        if (!s.destroyed) request_close(as(s));
    }
    void destroy(WindowState& s) override {
        if (s.destroyed.exchange(true)) return;
        auto& g = as(s);
        std::shared_ptr<WindowState> keep;
        auto it =
            std::find_if(windows_.begin(), windows_.end(), [&](auto& w) { return w.get() == &g; });
        if (it != windows_.end()) {
            keep = *it;
            windows_.erase(it);
        }
        if (g.window) gtk_widget_destroy(g.window);
        g.window = nullptr;
        g.view = nullptr;
        g.content.reset();
        if (app_ && keep) app_->window_destroyed(keep);
    }

    bool is_visible(const WindowState& s) const override {
        return as(s).window && gtk_widget_get_visible(as(s).window);
    }
    bool is_minimized(const WindowState& s) const override { return as(s).minimized; }
    bool is_maximized(const WindowState& s) const override {
        return as(s).window && gtk_window_is_maximized(GTK_WINDOW(as(s).window));
    }
    bool is_focused(const WindowState& s) const override {
        return as(s).window && gtk_window_is_active(GTK_WINDOW(as(s).window));
    }
    double scale_factor(const WindowState& s) const override {
        return as(s).window ? gtk_widget_get_scale_factor(as(s).window) : 1.0;
    }
    std::optional<Position> outer_position(const WindowState& s) const override {
        if (!as(s).window) return std::nullopt;
        int x = 0;
        int y = 0;
        gtk_window_get_position(GTK_WINDOW(as(s).window), &x, &y);
        return Position{double(x), double(y)};
    }
    std::optional<Size> outer_size(const WindowState& s) const override {
        if (!as(s).window) return std::nullopt;
        int w = 0;
        int h = 0;
        gtk_window_get_size(GTK_WINDOW(as(s).window), &w, &h);
        return Size{double(w), double(h)};
    }

    std::optional<std::uint64_t> native_id(const WindowState& s) const override {
        auto* widget = as(s).window;
        if (!widget) return std::nullopt;
        // A window never shown has no desktop window yet; realising makes one (still unmapped),
        // so the id is known before the first show and stays the same after it.
        if (!gtk_widget_get_realized(widget)) gtk_widget_realize(widget);
        return detail::native_window_id(gtk_widget_get_window(widget));
    }

    bool is_composited() const override {
        auto* screen = gdk_screen_get_default();
        return screen && gdk_screen_is_composited(screen);
    }

    std::optional<double> monitor_scale_factor(std::int32_t x, std::int32_t y) const override {
        auto* display = gdk_display_get_default();
        if (!display) return std::nullopt;
        for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
            auto* monitor = gdk_display_get_monitor(display, i);
            GdkRectangle area{};
            gdk_monitor_get_geometry(monitor, &area);
            // GDK measures monitors in its own pixels, the physical ones divided by the scale.
            const std::int64_t scale = gdk_monitor_get_scale_factor(monitor);
            if (x >= area.x * scale && x < (std::int64_t{area.x} + area.width) * scale &&
                y >= area.y * scale && y < (std::int64_t{area.y} + area.height) * scale)
                return static_cast<double>(scale);
        }
        return std::nullopt;
    }

    void load_page(WindowState& s) override {
        auto& w = as(s);
        if (!w.view || w.deferred_uri.empty()) return;
        const std::string uri = std::exchange(w.deferred_uri, {});
        webkit_web_view_load_uri(w.view, uri.c_str());
    }

    void eval(WindowState& s, const std::string& script) override {
        if (!as(s).view) return;
        webkit_web_view_evaluate_javascript(as(s).view, script.c_str(), -1, nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    }

    void deliver_event(WindowState& s, const std::string& event,
                       const std::string& payload_json) override {
        eval(s, "window.__ZQ_EVENT__ && window.__ZQ_EVENT__(" + js_string(event) + ", " +
                    js_string(payload_json) + ");");
    }

    void post_to_main(std::function<void()> fn) override {
        auto* task = new std::function<void()>(std::move(fn));
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }

    bool on_main_thread() const override { return std::this_thread::get_id() == main_thread_; }

    int run_loop(std::function<void()> on_start) override {
        if (on_start) on_start();
        if (!quit_requested_) {
            in_loop_ = true;
            gtk_main();
            in_loop_ = false;
        }
        return exit_code_;
    }

    void quit(int code) override {
        exit_code_ = code;
        quit_requested_ = true;
        if (in_loop_) gtk_main_quit();
    }

    void open_external(const std::string& url) override {
        GErrorPtr error;
        (void)g_app_info_launch_default_for_uri(url.c_str(), nullptr, out(error));
    }

    void show_dialog(DialogRequest request, DialogCallback done) override {
        gtk::show_native_dialog(std::move(request), std::move(done));
    }
    zq::Status<std::string> open_path(const std::string& path) override {
        return gio::open_with_default_handler(path);
    }
    zq::Status<std::string> reveal_item(const std::string& path) override {
        return gio::reveal_in_file_manager(path);
    }

  private:
    void wait_for_frame(GtkWindowState& g) {
        g.unveil_pending = true;
        g.frame_passed = false;
        const unsigned number = ++g.unveil_number;
        std::weak_ptr<GtkWindowState> self;
        for (auto& w : windows_)
            if (w.get() == &g) self = w;
        if (auto* clock = gtk_widget_get_frame_clock(g.window))
            g.after_paint_handler =
                g_signal_connect(clock, "after-paint", G_CALLBACK(&GtkBackend::on_after_paint), &g);
        webkit_web_view_call_async_javascript_function(
            g.view, kAfterNextFrame, -1, nullptr, kUnveilWorld, nullptr, nullptr,
            &GtkBackend::on_frame_passed, new UnveilTicket{self, number});
        g.unveil_limit_source = g_timeout_add_full(
            G_PRIORITY_DEFAULT, kUnveilLimitMs,
            [](gpointer data) -> gboolean {
                if (auto w = static_cast<UnveilTicket*>(data)->current()) {
                    w->unveil_limit_source = 0;  // this source ends with the return below
                    finish_unveil(*w, nullptr);
                }
                return G_SOURCE_REMOVE;
            },
            new UnveilTicket{self, number},
            [](gpointer data) { delete static_cast<UnveilTicket*>(data); });
    }

    static void stop_waiting_for_frame(GtkWindowState& g) {
        g.unveil_pending = false;
        if (g.after_paint_handler) {
            if (auto* clock = gtk_widget_get_frame_clock(g.window))
                g_signal_handler_disconnect(clock, g.after_paint_handler);
            g.after_paint_handler = 0;
        }
        if (g.unveil_limit_source) g_source_remove(std::exchange(g.unveil_limit_source, 0));
    }

    static void finish_unveil(GtkWindowState& g, cairo_surface_t* picture) {
        stop_waiting_for_frame(g);
        detail::unveil(gtk_widget_get_window(g.window), picture);
        g.unveil_picture_set = picture != nullptr;
    }

    static void forget_unveil_picture(GtkWindowState& g) {
        if (!std::exchange(g.unveil_picture_set, false)) return;
        detail::forget_unveil_picture(gtk_widget_get_window(g.window));
    }

    // The page has rendered a frame since the show; the view shows it once it has drawn.
    static void on_frame_passed(GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<UnveilTicket> ticket(static_cast<UnveilTicket*>(data));
        GErrorPtr error;
        // A failed wait (the page navigating away meanwhile) leaves the view's drawing to decide.
        if (auto* value = webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(view), result, out(error)))
            g_object_unref(value);
        auto w = ticket->current();
        if (!w) return;
        w->frame_passed = true;
        gtk_widget_queue_draw(GTK_WIDGET(w->view));  // an after-paint comes soon, drawn or not
    }

    static void on_after_paint(GdkFrameClock*, gpointer data) {
        auto& g = *static_cast<GtkWindowState*>(data);
        if (!g.unveil_pending || !g.frame_passed) return;
        auto picture = view_picture(g.view);
        // Until the page's frame reaches the view, every later frame of it is drawn: wait.
        if (picture && has_drawn(picture.get())) finish_unveil(g, picture.get());
    }

    // Seen at last: the server painted the picture where the window showed, and GTK's redraw of
    // the same frame follows. Until then (still covered by a window manager's frame that follows
    // the window's shape a moment later, say) the picture stays.
    static gboolean on_visibility(GtkWidget*, GdkEventVisibility* event, gpointer data) {
        auto& g = *static_cast<GtkWindowState*>(data);
        if (event->state != GDK_VISIBILITY_FULLY_OBSCURED && !g.unveil_pending)
            forget_unveil_picture(g);
        return FALSE;
    }

    WebKitWebView* live_view() const {
        for (const auto& w : windows_)
            if (!w->destroyed && w->view) return w->view;
        return nullptr;
    }

    static void flush(WindowState& s) {
        if (auto* window = as(s).window) gdk_display_flush(gtk_widget_get_display(window));
    }

    std::string bridge_script(const std::string& label) const {
        return "(function(){\n"
               "  if (window.__ZQ_IPC__) return;\n"
               "  var handler = window.webkit && window.webkit.messageHandlers && "
               "window.webkit.messageHandlers.zq;\n"
               "  if (!handler) return;\n"
               "  var post = handler.postMessage.bind(handler);\n"
               "  Object.defineProperty(window, '__ZQ_IPC__', {value: Object.freeze({postMessage: "
               "function(json){ return post(String(json)); }}), writable: false, configurable: "
               "false});\n"
               "  Object.defineProperty(window, '__ZQ_WINDOW_LABEL__', {value: " +
               js_string(label) + ", writable: false, configurable: false});\n" + "})();";
    }

    void request_close(GtkWindowState& s) {
        std::shared_ptr<WindowState> keep;
        for (auto& w : windows_)
            if (w.get() == &s) keep = w;
        if (!keep) return;
        bool prevented = false;
        if (app_)
            app_->deliver_window_event(keep, WindowEvent{WindowEventKind::CloseRequested, false,
                                                         [&prevented] { prevented = true; }});
        if (!prevented) destroy(s);
    }

    static GtkBackend* backend_of(gpointer object) {
        return static_cast<GtkBackend*>(g_object_get_data(G_OBJECT(object), "zq-backend"));
    }

    std::shared_ptr<WindowState> shared(GtkWindowState* s) {
        for (auto& w : windows_)
            if (w.get() == s) return w;
        return nullptr;
    }

    static gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer data) {
        auto* self = backend_of(widget);
        self->request_close(*static_cast<GtkWindowState*>(data));
        return TRUE;  // we destroy it ourselves, once the handler has had its say
    }

    // X11 reports the Super key as a plain modifier bit (Mod4) that the engine does not take for
    // Meta, so pages would see Super+K as K and could never record a Super binding. The engine
    // reads the event after this handler runs: Super is marked as Meta here, as the pages expect.
    static gboolean on_key_event(GtkWidget*, GdkEventKey* event, gpointer) {
        auto state = static_cast<GdkModifierType>(event->state);
        if (auto* display = event->window ? gdk_window_get_display(event->window) : nullptr) {
            gdk_keymap_add_virtual_modifiers(gdk_keymap_get_for_display(display), &state);
        }
        if ((state & GDK_SUPER_MASK) != 0) event->state |= GDK_META_MASK;
        return FALSE;
    }

    // A window manager still taking in a just-shown window can apply the geometry it read when
    // it began after a resize asked for meanwhile (openbox under load put a widened quick panel
    // back at its narrow size). GTK takes that as the window manager's decision and, having
    // already asked for the new size, never asks again. A window the user cannot resize has no
    // reason to be at another size than the one asked for, so it asks once or twice more. GTK
    // has by then pinned the fixed-size hints to the size it was given, and a window manager
    // holds a request to them: the hints move to the size asked for first.
    static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer data) {
        auto* state = static_cast<GtkWindowState*>(data);
        // Synthetic events only confirm a move; the size changes in the real ones.
        if (event->send_event || !state->requested_size || state->reasserts_left <= 0 ||
            gtk_window_get_resizable(GTK_WINDOW(widget)))
            return FALSE;
        const auto [width, height] = *state->requested_size;
        if (event->width == width && event->height == height) return FALSE;
        --state->reasserts_left;
        GdkGeometry fixed{};
        fixed.min_width = fixed.max_width = width;
        fixed.min_height = fixed.max_height = height;
        gdk_window_set_geometry_hints(
            event->window, &fixed,
            static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
        gdk_window_resize(event->window, width, height);
        return FALSE;
    }

    static gboolean on_focus_in(GtkWidget* widget, GdkEvent*, gpointer data) {
        auto* self = backend_of(widget);
        if (auto w = self->shared(static_cast<GtkWindowState*>(data)); w && self->app_)
            self->app_->deliver_window_event(w, WindowEvent{WindowEventKind::Focused, true, {}});
        return FALSE;
    }

    static gboolean on_focus_out(GtkWidget* widget, GdkEvent*, gpointer data) {
        auto* self = backend_of(widget);
        if (auto w = self->shared(static_cast<GtkWindowState*>(data)); w && self->app_)
            self->app_->deliver_window_event(w, WindowEvent{WindowEventKind::Blurred, false, {}});
        return FALSE;
    }

    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
        auto* s = static_cast<GtkWindowState*>(data);
        s->minimized = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
        s->maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
        return FALSE;
    }

    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
        auto* self = backend_of(view);
        auto w = self->shared(static_cast<GtkWindowState*>(data));
        if (!w || !self->app_) return;
        const char* uri = webkit_web_view_get_uri(view);
        if (event == WEBKIT_LOAD_STARTED)
            self->app_->deliver_page_load(w, PageLoadKind::Started, uri ? uri : "");
        else if (event == WEBKIT_LOAD_FINISHED)
            self->app_->deliver_page_load(w, PageLoadKind::Finished, uri ? uri : "");
    }

    static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                    WebKitHitTestResult*, gpointer) {
        return TRUE;  // no browser context menu in an application window
    }

    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer) {
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
        auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        auto* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
        const char* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        const std::string uri = raw ? raw : "";
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            (is_our_page(uri) || uri == "about:blank")) {
            webkit_policy_decision_use(decision);
            return TRUE;
        }
        // Anything else leaves the webview: allowed links open in the system's handler.
        webkit_policy_decision_ignore(decision);
        auto* self = backend_of(view);
        const auto* table = self->context_ ? self->context_->permissions.get() : nullptr;
        if (table && table->url_allowed(uri) && webkit_navigation_action_is_user_gesture(action))
            self->open_external(uri);
        return TRUE;
    }

    static gboolean on_script_message(WebKitUserContentManager* manager, JSCValue* message,
                                      WebKitScriptMessageReply* reply, gpointer data) {
        auto* self = backend_of(manager);
        auto* state = static_cast<GtkWindowState*>(data);
        auto window = self->shared(state);
        // The reply and its script context are kept until the answer is given. Both are the
        // main thread's: the last copy of the sink often goes on the runtime, just after the main
        // thread delivered the answer, and a script context torn down there races the engine's
        // own use of it on the main thread.
        struct Pending {
            ScriptReplyPtr reply;
            GObjectPtr<JSCContext> js;
        };
        auto pending = owned_by_main_thread(
            *self, new Pending{ScriptReplyPtr(webkit_script_message_reply_ref(reply)),
                               GObjectPtr<JSCContext>::ref(jsc_value_get_context(message))});
        // The sink always answers on the main thread, whichever thread resolved the call.
        auto sink = [self, pending](bool ok, json::value payload) {
            // Text from outside (a daemon's error body, a file name) may not be UTF-8, and the
            // page would receive an empty string in place of the whole reply.
            auto text = zq::to_valid_utf8(
                json::serialize(json::object{{"ok", ok}, {"payload", std::move(payload)}}));
            auto deliver = [pending, text = std::move(text)] {
                auto value = adopt(jsc_value_new_string(pending->js.get(), text.c_str()));
                webkit_script_message_reply_return_value(pending->reply.get(), value.get());
            };
            if (self->on_main_thread())
                deliver();
            else
                self->post_to_main(std::move(deliver));
        };
        Responder responder(sink);
        if (!window || !self->app_ || !jsc_value_is_string(message)) {
            responder.reject(json::value("malformed bridge message"));
            return TRUE;
        }
        GCharPtr raw(jsc_value_to_string(message));
        std::string body = raw ? raw.get() : "";
        auto parsed = zq_json::parse_document(body);
        if (!parsed || !parsed->root.is_object() || !parsed->root.as_object().if_contains("cmd") ||
            !parsed->root.as_object().at("cmd").is_string()) {
            responder.reject(json::value("malformed bridge message"));
            return TRUE;
        }
        auto& request = parsed->root.as_object();
        json::object args;
        if (auto* a = request.if_contains("args"); a && a->is_object()) args = a->as_object();
        std::vector<std::string> repeated;
        for (const auto& pointer : parsed->repeated) {
            if (pointer.rfind("/args/", 0) == 0)
                repeated.push_back(pointer.substr(5));
            else {
                responder.reject(json::value("malformed bridge message"));
                return TRUE;
            }
        }
        const char* page = state->view ? webkit_web_view_get_uri(state->view) : nullptr;
        Invocation invocation{std::string(request.at("cmd").as_string()), std::move(args),
                              state->label, page ? page : "", std::move(responder)};
        invocation.repeated = std::move(repeated);
        self->app_->deliver_invocation(std::move(invocation));
        return TRUE;
    }

    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
        auto* self = static_cast<GtkBackend*>(data);
        const char* uri = webkit_uri_scheme_request_get_uri(request);
        const char* path = webkit_uri_scheme_request_get_path(request);
        std::optional<Asset> asset;
        if (uri && is_our_page(uri) && self->context_ && self->context_->assets)
            asset = resolve_page_request(*self->context_->assets, path ? path : "/");
        if (!asset) {
            GErrorPtr error(g_error_new_literal(g_quark_from_static_string("zq-assets"), 404,
                                                "asset not found"));
            webkit_uri_scheme_request_finish_error(request, error.get());
            return;
        }
        GBytesPtr bytes(g_bytes_new(asset->bytes.data(), asset->bytes.size()));
        auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
        auto response = adopt(
            webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(asset->bytes.size())));
        webkit_uri_scheme_response_set_content_type(response.get(), asset->mime_type.c_str());
        webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
        webkit_uri_scheme_request_finish_with_response(request, response.get());
    }

    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                      gpointer data) {
        auto* self = static_cast<GtkBackend*>(data);
        ApplicationInfoPtr info(webkit_application_info_new());
        webkit_application_info_set_name(info.get(), "morvessa");
        webkit_application_info_set_version(info.get(), 1, 0, 0);
        webkit_automation_session_set_application_info(session, info.get());
        g_signal_connect(session, "create-web-view",
                         G_CALLBACK(+[](WebKitAutomationSession*, gpointer d) -> WebKitWebView* {
                             auto* b = static_cast<GtkBackend*>(d);
                             for (auto& w : b->windows_)
                                 if (!w->destroyed && w->label == "main") return w->view;
                             return b->windows_.empty() ? nullptr : b->windows_.front()->view;
                         }),
                         self);
    }

    App* app_ = nullptr;
    std::shared_ptr<const Context> context_;
    GtkOptions options_;
    GObjectPtr<WebKitWebContext> web_context_;
    std::vector<std::shared_ptr<GtkWindowState>> windows_;
    std::thread::id main_thread_;
    bool gpu_rendering_ = true;
    int exit_code_ = 0;
    bool quit_requested_ = false;
    bool in_loop_ = false;
};

bool has_gpu_render_node(const std::filesystem::path& dri_dir) {
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dri_dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (it->path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}

zq::Result<std::shared_ptr<Backend>, std::string> make_gtk_backend(
    std::shared_ptr<const Context> context, GtkOptions options) {
    if (!gtk_init_check(nullptr, nullptr))
        return zq::fail(std::string("cannot open a display for the application's windows"));
    follow_portal_color_scheme();
    return std::shared_ptr<Backend>(
        std::make_shared<GtkBackend>(std::move(context), std::move(options)));
}

}  // namespace zq_webview
