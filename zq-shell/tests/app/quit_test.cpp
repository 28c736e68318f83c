#include "app/quit.hpp"

#include <gtest/gtest.h>

#include <zq_desktop/task_registry/task_registry.hpp>
#include <zq_webview/headless.hpp>

using namespace zq_shell::lightweight;

namespace {
struct QuitFixture : ::testing::Test {
    void SetUp() override {
        backend = zq_webview::make_headless_backend();
        app = std::make_unique<zq_webview::App>(backend);
        app->manage(std::make_shared<QuitIntent>());
        context = std::make_shared<RunEventContext>();
        context->tasks = std::make_shared<zq_desktop::task_registry::TaskRegistry>();
        context->tray_present = [this] { return tray; };
        context->stop_daemon = [this] {
            ++daemon_stops;
            return true;
        };
        context->exit_now = [this](int code) { immediate_exit = code; };
        zq_webview::Handlers handlers;
        install_run_event_handlers(handlers, context);
        app->set_handlers(std::move(handlers));
        zq_webview::WindowDefinition main;
        main.label = "main";
        ASSERT_TRUE(app->create_window(main));
    }
    std::shared_ptr<zq_webview::HeadlessBackend> backend;
    std::unique_ptr<zq_webview::App> app;
    std::shared_ptr<RunEventContext> context;
    bool tray = false;
    int daemon_stops = 0;
    std::optional<int> immediate_exit;
};
}  // namespace

TEST_F(QuitFixture, FullQuitStopsTheDaemonAndCancelsTasks) {
    request_full_quit(*app);
    backend->drain();
    EXPECT_EQ(backend->exit_code(), 0);
    EXPECT_EQ(daemon_stops, 1);
    EXPECT_TRUE(context->tasks->token().is_cancelled());
}

TEST_F(QuitFixture, LightweightModeLeavesTheDaemonRunning) {
    enter_lightweight_mode(*app);
    backend->drain();
    EXPECT_EQ(backend->exit_code(), 0);
    EXPECT_EQ(daemon_stops, 0);
    EXPECT_TRUE(app->state<QuitIntent>()->keep_daemon);
}

TEST_F(QuitFixture, LastWindowWithATrayStaysResidentWithoutOneQuitsAndStopsTheDaemon) {
    tray = true;
    backend->user_close("main");
    EXPECT_FALSE(backend->exit_code());
    tray = false;
    zq_webview::WindowDefinition main;
    main.label = "main";
    ASSERT_TRUE(app->create_window(main));
    backend->user_close("main");
    EXPECT_EQ(backend->exit_code(), 0);
    EXPECT_EQ(daemon_stops, 1);
}

TEST_F(QuitFixture, AnExitWithACodeAfterAFullQuitStillStopsTheDaemon) {
    app->state<QuitIntent>()->full_quit = true;
    app->request_exit(3);
    backend->drain();
    EXPECT_EQ(backend->exit_code(), 3);
    EXPECT_EQ(daemon_stops, 1);
}

TEST_F(QuitFixture, AQuickPanelOnlyLaunchEndsAtOnceWithItsCode) {
    context->quick_panel_launch = true;
    app->request_exit(1);
    backend->drain();
    EXPECT_EQ(immediate_exit, 1);
    EXPECT_EQ(daemon_stops, 0);
    EXPECT_FALSE(context->tasks->token().is_cancelled());
}
