// The real window backend under a private X server: a close request from the window manager
// (WM_DELETE_WINDOW) reaches the application for every one of its windows, whatever another of
// its windows is doing at that moment, and closing a window whose page still waits for answers
// is safe; a window made with its page held back loads it only when asked.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>
#include <zq_webview/app.hpp>
#include <zq_webview/context.hpp>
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

zq_webview::WindowDefinition window(const std::string& label, const std::string& page) {
    zq_webview::WindowDefinition d;
    d.label = label;
    d.url = page;
    d.title = "close-test " + label;
    d.width = 320;
    d.height = 240;
    return d;
}

class Pages : public zq_webview::AssetSource {
  public:
    std::optional<std::string> get(std::string_view key) const override {
        if (key == "/blank.html") return std::string("<!doctype html><title>blank</title>");
        // Asks the shell something at once and waits for the answer.
        if (key == "/asks.html")
            return std::string(
                "<!doctype html><script>window.__ZQ_IPC__.postMessage("
                "JSON.stringify({cmd: 'slow_question', args: {}}));</script>");
        return std::nullopt;
    }
};

// One display and one application for the whole program: the toolkit opens its display once.
class GtkWindowClose : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (system("command -v Xvfb >/dev/null 2>&1") != 0) return;
        x = new zq_e2e::Xvfb();
        if (!x->ok()) return;
        setenv("DISPLAY", x->display().c_str(), 1);
        auto context = std::make_shared<zq_webview::Context>();
        context->assets = std::make_shared<Pages>();
        auto backend = zq_webview::make_gtk_backend(context, {});
        if (!backend) return;
        app = new zq_webview::App(*backend);
        app->set_context(context);
    }
    static void TearDownTestSuite() {
        delete app;  // before the display goes
        app = nullptr;
        delete x;
        x = nullptr;
    }
    void SetUp() override {
        if (!app) GTEST_SKIP() << "no Xvfb or no window backend";
        zq_webview::Handlers handlers;
        handlers.window_event = [this](zq_webview::App&, zq_webview::Window& w,
                                       const zq_webview::WindowEvent& event) {
            if (event.kind == zq_webview::WindowEventKind::CloseRequested)
                close_requests.push_back(w.label());
        };
        handlers.command = [this](zq_webview::App&, zq_webview::Invocation invocation) {
            questions.push_back(std::move(invocation));
        };
        // The application must not end between tests when their last window goes.
        handlers.exit_requested = [](zq_webview::App&, zq_webview::ExitRequested& request) {
            request.prevent_exit();
        };
        app->set_handlers(handlers);
    }
    void TearDown() override {
        if (!app) return;
        for (auto& w : app->windows()) w.destroy();
        app->set_handlers({});
    }

    static inline zq_e2e::Xvfb* x = nullptr;
    static inline zq_webview::App* app = nullptr;
    std::vector<std::string> close_requests;
    std::vector<zq_webview::Invocation> questions;
};

}  // namespace

// A popup that a page opens (a select's list) joins its window's group and takes a grab there.
// GTK drops close requests for every window of the grab's group: were all windows in one group,
// an open popup in the quick panel would make the main window deaf to its close button.
TEST_F(GtkWindowClose, ACloseRequestIsHeardWhileAnotherWindowHoldsAGrab) {
    auto panel = app->create_window(window("panel", "blank.html"));
    ASSERT_TRUE(panel) << panel.error();
    auto main = app->create_window(window("main", "blank.html"));
    ASSERT_TRUE(main) << main.error();
    const auto main_id = main->native_id();
    ASSERT_TRUE(main_id);

    auto* panel_window = toplevel_titled("close-test panel");
    ASSERT_TRUE(panel_window);
    GtkWidget* popup = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_group_add_window(gtk_window_get_group(panel_window), GTK_WINDOW(popup));
    gtk_widget_show(popup);
    gtk_grab_add(popup);

    zq_e2e::request_close(x->display(), *main_id);
    EXPECT_TRUE(pump_until([&] { return !app->get_window("main"); }))
        << "the main window ignored its close request";
    EXPECT_EQ(close_requests, std::vector<std::string>{"main"});
    EXPECT_TRUE(app->get_window("panel"));

    gtk_grab_remove(popup);
    gtk_widget_destroy(popup);
}

// A window closed right after it opened still has questions of its page under way; their answers
// come later, from the runtime, and find the page gone. They are dropped, and the application
// lives on to close its next window.
TEST_F(GtkWindowClose, AnswersForAClosedWindowsPageAreDropped) {
    // The main window's page shares its web process with a window that stays, as it does with
    // the quick panel.
    ASSERT_TRUE(app->create_window(window("panel", "blank.html")));
    for (int round = 1; round <= 3; ++round) {
        auto main = app->create_window(window("main", "asks.html"));
        ASSERT_TRUE(main) << main.error();
        ASSERT_TRUE(pump_until([&] { return questions.size() == 1; }, 30s))
            << "the page's question never came, round " << round;
        const auto id = main->native_id();
        ASSERT_TRUE(id);
        zq_e2e::request_close(x->display(), *id);
        ASSERT_TRUE(pump_until([&] { return !app->get_window("main"); }));

        auto responder = questions.front().responder;
        questions.clear();
        std::thread([&] { responder.resolve(boost::json::value("late")); }).join();
        // The answer is handed to the main thread; let it run there.
        bool ran = false;
        app->backend().post_to_main([&] { ran = true; });
        ASSERT_TRUE(pump_until([&] { return ran; }));
        EXPECT_EQ(close_requests.size(), static_cast<std::size_t>(round));
    }
}

// A window made ahead of need (the quick panel) may hold its page back while another page starts:
// its page runs nothing until asked to load, and loads once however often it is asked.
TEST_F(GtkWindowClose, ADeferredPageRunsOnlyOnceAskedToLoad) {
    auto d = window("later", "asks.html");
    d.defer_page_load = true;
    d.visible = false;
    auto later = app->create_window(d);
    ASSERT_TRUE(later) << later.error();
    ASSERT_TRUE(app->create_window(window("main", "blank.html")));
    pump_until([] { return false; }, 1s);
    EXPECT_TRUE(questions.empty()) << "the deferred page ran before it was asked to load";

    later->load_page();
    later->load_page();
    ASSERT_TRUE(pump_until([&] { return !questions.empty(); }, 30s))
        << "the deferred page never loaded";
    pump_until([] { return false; }, 1s);
    EXPECT_EQ(questions.size(), 1u) << "the page loaded more than once";
    for (auto& q : questions) q.responder.resolve(boost::json::value("answer"));
}
