#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <zq_observability/pipeline.hpp>
#include <zq_testing/log_capture.hpp>
#include <zq_testing/temp_folder.hpp>
#include <zq_webview/context.hpp>
#include <zq_webview/headless.hpp>

#include "app/shell.hpp"
#include "desktop_theme/desktop_theme.hpp"
#include "tray/tray.hpp"

using namespace zq_shell::app;
namespace fs = std::filesystem;

namespace {

struct SetupFixture : ::testing::Test {
    void SetUp() override {
        backend = zq_webview::make_headless_backend();
        app = std::make_unique<zq_webview::App>(backend);
        auto context = std::make_shared<zq_webview::Context>();
        zq_webview::WindowDefinition main;
        main.label = "main";
        main.visible = false;
        context->windows.push_back(main);
        app->set_context(context);
        shell.app = app.get();
        shell.runtime = std::make_shared<zq_shell::ShellAppRuntime>(
            zq_shell::ShellAppRuntime::Core{"id", dir / "settings.json", dir / "logs", dir});
        shell.connection = zq_daemon_client::DaemonConnectionState::create();
        shell.launch_kind = std::make_shared<DaemonLaunchKind>();
        shell.bootstrap_status = std::make_shared<DaemonBootstrapStatus>();
        shell.tasks = std::make_shared<zq_desktop::task_registry::TaskRegistry>();
        shell.async = std::make_shared<AsyncRuntime>(2, 1);
        shell.main_window =
            std::make_shared<MainWindow>(*app, nullptr, nullptr, MainWindow::Timings{});
        app->manage(std::make_shared<zq_shell::desktop_theme::DesktopThemeState>());
        app->manage(std::make_shared<zq_shell::tray::TrayState>());
        app->manage(shell.main_window);
    }
    void TearDown() override { shell.async->stop(); }
    void settings(const std::string& text) { std::ofstream(dir / "settings.json") << text; }
    zq_testing::TempFolder folder{"zq-setup"};
    fs::path dir = folder.path();
    std::shared_ptr<zq_webview::HeadlessBackend> backend;
    std::unique_ptr<zq_webview::App> app;
    Shell shell;
};

}  // namespace

TEST_F(SetupFixture, RunsItsStepsInOrderAndShowsTheMainWindow) {
    zq_testing::LogCapture log;
    ASSERT_TRUE(log.installed());
    settings(R"({"general":{"startup_mode":"normal"}})");
    ASSERT_TRUE(setup_app(*app, shell));
    const int handle = log.index_of("AppHandle set on ShellAppRuntime for event emission");
    // With a session bus the icon waits there for a tray host; without one the tray fails.
    const int built = log.index_of("System tray initialized");
    const int tray = built >= 0 ? built : log.index_of("Failed to initialize system tray: ");
    const int window = log.index_of("Main window show requested (silent_start=false)");
    const int last = log.index_of("App runtime initialized, backend initialization started");
    ASSERT_GE(handle, 0);
    EXPECT_LT(handle, tray);
    EXPECT_LT(tray, window);
    EXPECT_LT(window, last);
    EXPECT_TRUE(backend->find("main"));
    EXPECT_FALSE(app->state<zq_shell::tray::TrayState>()->present());
}

TEST_F(SetupFixture, SilentAndLightweightStartsCreateNoWindow) {
    zq_testing::LogCapture log;
    for (const char* mode : {"silent", "lightweight"}) {
        settings(std::string(R"({"general":{"startup_mode":")") + mode + "\"}}");
        ASSERT_TRUE(setup_app(*app, shell));
        EXPECT_FALSE(backend->find("main")) << mode;
    }
    EXPECT_GE(log.index_of("Silent/Lightweight start: main window not created at boot"), 0);
}

TEST_F(SetupFixture, UnreadableSettingsStillShowTheWindowAndSkipTheAutostartReconcile) {
    zq_testing::LogCapture log;
    settings(R"({"general":{"startup_mode":"hidden"}})");
    ASSERT_TRUE(setup_app(*app, shell));
    EXPECT_GE(log.index_of("Failed to load settings for startup: "), 0);
    EXPECT_GE(log.index_of("Skipping OS autostart reconcile: startup settings failed to load"), 0);
    EXPECT_TRUE(backend->find("main"));
}

TEST_F(SetupFixture, AQuickPanelOnlyLaunchDoesNothingButAskToExitWithOne) {
    zq_testing::LogCapture log;
    shell.quick_panel_launch = true;
    ASSERT_TRUE(setup_app(*app, shell));
    ASSERT_TRUE(backend->wait_and_drain(std::chrono::seconds(5)));
    EXPECT_EQ(backend->exit_code(), 1);
    EXPECT_FALSE(backend->find("main"));
    EXPECT_EQ(log.index_of("AppHandle set on ShellAppRuntime"), -1);
    EXPECT_GE(log.index_of("Morvessa GUI is not running; cannot show the quick panel"), 0);
}
