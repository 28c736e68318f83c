// The real window backend under a private X server: a close request from the window manager
// (WM_DELETE_WINDOW) reaches the application for every one of its windows, whatever another of
// its windows is doing at that moment.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>
#include <zq_webview/app.hpp>
#include <zq_webview/gtk.hpp>

#include "session.hpp"

namespace {

using namespace std::chrono_literals;

// Runs the toolkit's loop on this thread until `done` holds or the deadline passes.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    // Wakes the loop now and then, so a blocking iteration never outlives the deadline.
    const guint tick = g_timeout_add(
        20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool ok = done();
    while (!ok && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, TRUE);
        ok = done();
    }
    g_source_remove(tick);
    return ok;
}

GtkWindow* toplevel_titled(const std::string& title) {
    GtkWindow* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* it = all; it; it = it->next) {
        auto* window = GTK_WINDOW(it->data);
        if (const char* t = gtk_window_get_title(window); t && title == t) found = window;
    }
    g_list_free(all);
    return found;
}

zq_webview::WindowDefinition window(const std::string& label) {
    zq_webview::WindowDefinition d;
    d.label = label;
    d.title = "close-test " + label;
    d.width = 320;
    d.height = 240;
    return d;
}

}  // namespace

// A popup that a page opens (a select's list) joins its window's group and takes a grab there.
// GTK drops close requests for every window of the grab's group: were all windows in one group,
// an open popup in the quick panel would make the main window deaf to its close button.
TEST(GtkWindowClose, ACloseRequestIsHeardWhileAnotherWindowHoldsAGrab) {
    if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    zq_e2e::Xvfb x;  // first: it outlives every window below
    ASSERT_TRUE(x.ok());
    setenv("DISPLAY", x.display().c_str(), 1);
    auto backend = zq_webview::make_gtk_backend(nullptr, {});
    ASSERT_TRUE(backend) << backend.error();
    zq_webview::App app(*backend);

    std::vector<std::string> close_requests;
    zq_webview::Handlers handlers;
    handlers.window_event = [&](zq_webview::App&, zq_webview::Window& w,
                                const zq_webview::WindowEvent& event) {
        if (event.kind == zq_webview::WindowEventKind::CloseRequested)
            close_requests.push_back(w.label());
    };
    // Another window stays; the application must not end while the test looks at it.
    handlers.exit_requested = [](zq_webview::App&, zq_webview::ExitRequested& request) {
        request.prevent_exit();
    };
    app.set_handlers(handlers);

    auto panel = app.create_window(window("panel"));
    ASSERT_TRUE(panel) << panel.error();
    auto main = app.create_window(window("main"));
    ASSERT_TRUE(main) << main.error();
    const auto main_id = main->native_id();
    ASSERT_TRUE(main_id);

    auto* panel_window = toplevel_titled("close-test panel");
    ASSERT_TRUE(panel_window);
    GtkWidget* popup = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_group_add_window(gtk_window_get_group(panel_window), GTK_WINDOW(popup));
    gtk_widget_show(popup);
    gtk_grab_add(popup);

    zq_e2e::request_close(x.display(), *main_id);
    EXPECT_TRUE(pump_until([&] { return !app.get_window("main"); }))
        << "the main window ignored its close request";
    EXPECT_EQ(close_requests, std::vector<std::string>{"main"});
    EXPECT_TRUE(app.get_window("panel"));

    gtk_grab_remove(popup);
    gtk_widget_destroy(popup);
}
