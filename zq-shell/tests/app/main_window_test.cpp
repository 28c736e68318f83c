#include "app/main_window.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <zq_webview/context.hpp>
#include <zq_webview/headless.hpp>

using namespace zq_shell::app;

TEST(RevealRule, Table) {
    struct Case {
        MainWindowLoadState s;
        bool reveal;
    } cases[] = {
        {{0, true, true, true}, false},                           // no window yet
        {{1, true, true, true}, true},                            // no daemon at creation
        {{1, true, false, true}, false},                          // frontend not ready
        {{1, false, true, true}, false},                          // page not loaded
        {{1, true, true, false}, false},                          // nothing pending
        {{1, false, false, true, true}, true},                    // forced
        {{1, true, true, true, false, true}, false},              // daemon: wait for content
        {{1, true, true, true, false, true, true}, true},         // content presented
        {{1, true, true, true, false, true, false, true}, true},  // restoring
        {{1, true, true, true, true, false, false, false, true}, false},  // destroyed
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto s = cases[i].s;
        EXPECT_EQ(take_reveal_when_ready(s), cases[i].reveal) << "case " << i;
        if (cases[i].reveal) {
            EXPECT_FALSE(s.reveal_pending);
            EXPECT_FALSE(take_reveal_when_ready(s)) << "reveals once, case " << i;
        }
    }
}

namespace {
struct Fixture : ::testing::Test {
    void SetUp() override {
        backend = zq_webview::make_headless_backend();
        app = std::make_unique<zq_webview::App>(backend);
        auto context = std::make_shared<zq_webview::Context>();
        zq_webview::WindowDefinition main;
        main.label = "main";
        main.visible = false;
        main.transparent = true;
        context->windows.push_back(main);
        app->set_context(context);
        window = std::make_unique<MainWindow>(
            *app, [this](auto, auto fn) { scheduled.push_back(std::move(fn)); },
            [this] { return connected; }, MainWindow::Timings{});
    }
    zq_webview::HeadlessWindow& main() { return *backend->find("main"); }
    std::shared_ptr<zq_webview::HeadlessBackend> backend;
    std::unique_ptr<zq_webview::App> app;
    std::unique_ptr<MainWindow> window;
    std::vector<std::function<void()>> scheduled;
    bool connected = false;
};
}  // namespace

TEST_F(Fixture, HiddenUntilPageAndFrontendAreReadyInEitherOrder) {
    window->show();
    window->show();
    ASSERT_TRUE(backend->find("main"));
    EXPECT_FALSE(main().visible);
    EXPECT_FALSE(main().definition.transparent);
    EXPECT_FALSE(main().definition.decorations);
    EXPECT_EQ(main().definition.initialization_scripts.back(),
              "window.__ZQ_MAIN_WINDOW_GENERATION__ = '1';");
    EXPECT_FALSE(window->commit_frontend_ready(7));  // stale generation: ignored
    EXPECT_FALSE(window->commit_frontend_ready(1));
    zq_webview::Window handle = *app->get_window("main");
    window->on_page_load(handle, zq_webview::PageLoadKind::Finished);
    EXPECT_TRUE(main().visible);
    EXPECT_EQ(main().calls, (std::vector<std::string>{"unminimize", "show", "set_focus"}));
}

TEST_F(Fixture, WithADaemonTheWindowWaitsForContentOrRestoration) {
    connected = true;
    window->show();
    auto handle = *app->get_window("main");
    window->on_page_load(handle, zq_webview::PageLoadKind::Finished);
    EXPECT_FALSE(window->commit_frontend_ready(1));
    EXPECT_FALSE(main().visible);
    window->restore_elapsed(1);
    EXPECT_TRUE(main().visible);
}

TEST_F(Fixture, TimeoutRevealsOnceAndLateEventsOfAnOldGenerationDoNothing) {
    window->show();
    window->readiness_timeout(1);
    EXPECT_TRUE(main().visible);
    main().calls.clear();
    window->readiness_timeout(1);
    EXPECT_TRUE(main().calls.empty());

    backend->user_close("main");
    window->show();
    EXPECT_EQ(window->snapshot().generation, 2u);
    EXPECT_FALSE(main().visible);
    window->readiness_timeout(1);
    window->restore_elapsed(1);
    window->presentation_ready("main", "1");
    EXPECT_FALSE(main().visible);
    window->presentation_ready("quick-panel", "2");
    EXPECT_FALSE(window->snapshot().content_presented);
}

TEST_F(Fixture, ThePresentedListenerHearsTheCurrentPagesReportsOnly) {
    int heard = 0;
    window->set_presented_listener([&heard] { ++heard; });
    window->show();
    window->presentation_ready("quick-panel", "1");
    window->presentation_ready("main", "2");
    EXPECT_EQ(heard, 0);
    std::thread([&] { window->presentation_ready("main", "1"); }).join();
    EXPECT_EQ(heard, 1);
}

namespace {
// The window list is the main thread's: windows are created and destroyed there.
class MainThreadOnlyWindowList : public zq_webview::HeadlessBackend {
  public:
    std::vector<std::shared_ptr<zq_webview::WindowState>> windows() const override {
        if (!on_main_thread()) ++off_main_lookups;
        return HeadlessBackend::windows();
    }
    mutable std::atomic<int> off_main_lookups{0};
};
}  // namespace

// The page reports its content through a command that runs on the runtime; the reveal it earns
// happens on the main thread, for the window it was earned by and no later one.
TEST(MainWindowContentReport, RevealsOnTheMainThreadAndOnlyTheWindowItWasMadeFor) {
    auto backend = std::make_shared<MainThreadOnlyWindowList>();
    zq_webview::App app(backend);
    auto context = std::make_shared<zq_webview::Context>();
    zq_webview::WindowDefinition definition;
    definition.label = "main";
    definition.visible = false;
    context->windows.push_back(definition);
    app.set_context(context);
    MainWindow window(
        app, {}, [] { return true; }, MainWindow::Timings{});
    zq_webview::Handlers handlers;
    handlers.window_event = [&](zq_webview::App&, zq_webview::Window& w,
                                const zq_webview::WindowEvent& event) {
        if (event.kind == zq_webview::WindowEventKind::Destroyed) window.on_destroyed(w);
    };
    handlers.exit_requested = [](zq_webview::App&, zq_webview::ExitRequested& request) {
        request.prevent_exit();
    };
    app.set_handlers(handlers);
    auto ready = [&](const std::string& generation) {
        auto page = *app.get_window("main");
        window.on_page_load(page, zq_webview::PageLoadKind::Finished);
        EXPECT_FALSE(window.commit_frontend_ready(std::stoull(generation)));
        std::thread([&] { window.presentation_ready("main", generation); }).join();
    };

    window.show();
    ready("1");
    EXPECT_EQ(backend->off_main_lookups, 0);
    EXPECT_FALSE(backend->find("main")->visible);
    backend->drain();
    EXPECT_TRUE(backend->find("main")->visible);

    // Earned by the first window, which is closed and replaced before the main thread gets to it.
    backend->user_close("main");
    window.show();
    auto second = *app.get_window("main");
    window.on_page_load(second, zq_webview::PageLoadKind::Finished);
    EXPECT_FALSE(window.commit_frontend_ready(2));
    std::thread([&] { window.presentation_ready("main", "2"); }).join();
    backend->user_close("main");
    window.show();
    backend->drain();
    EXPECT_EQ(window.snapshot().generation, 3u);
    EXPECT_FALSE(backend->find("main")->visible);
    EXPECT_EQ(backend->off_main_lookups, 0);
}
