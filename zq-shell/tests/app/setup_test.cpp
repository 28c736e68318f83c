#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <zq_observability/pipeline.hpp>
#include <zq_shell/app/shell.hpp>
#include <zq_shell/tray/tray.hpp>
#include <zq_webview/context.hpp>
#include <zq_webview/headless.hpp>

#include "desktop_theme/desktop_theme.hpp"

using namespace zq_shell::app;
namespace fs = std::filesystem;
namespace obs = zq_observability;

namespace {

// Collects the messages of every log line while installed.
class Capture {
public:
    Capture() {
        obs::PipelineConfig config;
        config.console_filter = *obs::Filter::parse("trace");
        config.file_filter = *obs::Filter::parse("off");
        config.console = [this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        };
        pipeline_ = std::make_shared<obs::Pipeline>(std::move(config));
        installed_ = bool(obs::install_default(pipeline_));
    }
    ~Capture() { obs::uninstall_default(pipeline_.get()); }
    bool installed() const { return installed_; }
    // Index of the first line containing `text`, or -1.
    int find(const std::string& text) const {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i].find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::shared_ptr<obs::Pipeline> pipeline_;
    bool installed_ = false;
};

struct SetupFixture : ::testing::Test {
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zq-setup-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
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
        shell.main_window = std::make_shared<MainWindow>(*app, nullptr, nullptr, MainWindow::Timings{});
        app->manage(std::make_shared<zq_shell::desktop_theme::DesktopThemeState>());
        app->manage(std::make_shared<zq_shell::tray::TrayState>());
        app->manage(shell.main_window);
    }
    void TearDown() override {
        shell.async->stop();
        fs::remove_all(dir);
    }
    void settings(const std::string& text) { std::ofstream(dir / "settings.json") << text; }
    fs::path dir;
    std::shared_ptr<zq_webview::HeadlessBackend> backend;
    std::unique_ptr<zq_webview::App> app;
    Shell shell;
};

}  // namespace

TEST_F(SetupFixture, RunsItsStepsInOrderAndShowsTheMainWindow) {
    Capture log;
    ASSERT_TRUE(log.installed());
    settings(R"({"general":{"startup_mode":"normal"}})");
    ASSERT_TRUE(setup_app(*app, shell));
    const int handle = log.find("AppHandle set on ShellAppRuntime for event emission");
    const int tray = log.find("Failed to initialize system tray: ");
    const int window = log.find("Main window show requested (silent_start=false)");
    const int last = log.find("App runtime initialized, backend initialization started");
    ASSERT_GE(handle, 0);
    EXPECT_LT(handle, tray);
    EXPECT_LT(tray, window);
    EXPECT_LT(window, last);
    EXPECT_TRUE(backend->find("main"));
    EXPECT_FALSE(app->state<zq_shell::tray::TrayState>()->present());
}

TEST_F(SetupFixture, SilentAndLightweightStartsCreateNoWindow) {
    Capture log;
    for (const char* mode : {"silent", "lightweight"}) {
        settings(std::string(R"({"general":{"startup_mode":")") + mode + "\"}}");
        ASSERT_TRUE(setup_app(*app, shell));
        EXPECT_FALSE(backend->find("main")) << mode;
    }
    EXPECT_GE(log.find("Silent/Lightweight start: main window not created at boot"), 0);
}

TEST_F(SetupFixture, UnreadableSettingsStillShowTheWindowAndSkipTheAutostartReconcile) {
    Capture log;
    settings(R"({"general":{"startup_mode":"hidden"}})");
    ASSERT_TRUE(setup_app(*app, shell));
    EXPECT_GE(log.find("Failed to load settings for startup: "), 0);
    EXPECT_GE(log.find("Skipping OS autostart reconcile: startup settings failed to load"), 0);
    EXPECT_TRUE(backend->find("main"));
}

TEST_F(SetupFixture, AQuickPanelOnlyLaunchDoesNothingButAskToExitWithOne) {
    Capture log;
    shell.quick_panel_launch = true;
    ASSERT_TRUE(setup_app(*app, shell));
    ASSERT_TRUE(backend->wait_and_drain(std::chrono::seconds(5)));
    EXPECT_EQ(backend->exit_code(), 1);
    EXPECT_FALSE(backend->find("main"));
    EXPECT_EQ(log.find("AppHandle set on ShellAppRuntime"), -1);
    EXPECT_GE(log.find("Morvessa GUI is not running; cannot show the quick panel"), 0);
}
