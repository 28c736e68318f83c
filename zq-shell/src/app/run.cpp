#include "zq_shell/app/run.hpp"

#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <zq_observability/log.hpp>
#include <zq_observability/shell_start.hpp>
#include <zq_platform/app_dirs.hpp>
#include <zq_webview/gtk.hpp>
#include <zq_webview/single_instance.hpp>

#include "adapters/autostart.hpp"
#include "app/connectivity.hpp"
#include "app/quit.hpp"
#include "app/shell.hpp"
#include "commands/registry.hpp"
#include "commands/window_chrome.hpp"
#include "content_lock/state.hpp"
#include "desktop_theme/desktop_theme.hpp"
#include "lifecycle/pending_navigation.hpp"
#include "lifecycle/shell_link.hpp"
#include "quick_panel/quick_panel.hpp"
#include "tray/tray.hpp"
#include "updater/analytics.hpp"
#include "visual_effects.hpp"

namespace zq_shell::app {

namespace log = zq_observability::log;
namespace asio = boost::asio;
constexpr std::string_view kRun = "zq_shell::run";

namespace {

// The page's readiness reaches the main window through the command layer.
class Readiness : public commands::window_chrome::MainWindowReadiness {
  public:
    explicit Readiness(std::shared_ptr<MainWindow> window) : window_(std::move(window)) {}
    bool commit_frontend_ready(std::uint64_t generation) override {
        return window_->commit_frontend_ready(generation);
    }
    void reveal(zq_webview::App& app, const std::string& label) override {
        if (auto window = app.get_window(label)) reveal_window(*window);
    }

  private:
    std::shared_ptr<MainWindow> window_;
};

void handle_second_instance(zq_webview::App& app, const zq_webview::SecondInstance& launch,
                            MainWindow& main_window) {
    const bool quick_panel =
        std::find(launch.args.begin(), launch.args.end(), "--quick-panel") != launch.args.end();
    if (quick_panel) {
        log::info(kRun, "Second instance requested quick panel toggle");
        zq_shell::quick_panel::request_quick_panel_toggle(app);
    } else {
        log::info(kRun, "Second instance launch detected; showing main window");
        main_window.show();
    }
}

}  // namespace

StartupError run(std::shared_ptr<const zq_webview::Context> context,
                 std::function<void(zq_webview::App&)> before_setup) {
    // 1–5: logging, the quick-panel flag, folders, settings path, device identifier.
    const auto args = zq_observability::process_arguments();
    std::vector<std::string_view> views(args.begin(), args.end());
    auto started = zq_observability::prepare_shell_start(views);
    if (!started) return {started.error().message, started.error().cause};
    auto basics = std::move(started).value();

    // 6–8: the shared state.
    auto shell = std::make_shared<Shell>();
    shell->quick_panel_launch = basics.quick_panel_launch;
    shell->connection = zq_daemon_client::DaemonConnectionState::create();
    shell->launch_kind = std::make_shared<DaemonLaunchKind>();
    shell->bootstrap_status = std::make_shared<DaemonBootstrapStatus>();
    shell->tasks = std::make_shared<zq_desktop::task_registry::TaskRegistry>();
    shell->async = std::make_shared<AsyncRuntime>();
    auto analytics_client = zq_daemon_client::DaemonQueryClient::create(shell->connection);
    if (!analytics_client) return {analytics_client.error(), std::nullopt};
    shell->runtime = std::make_shared<ShellAppRuntime>(ShellAppRuntime::Core{
        basics.device_id, basics.settings_path, basics.log_dir, basics.app_data_root,
        std::make_shared<updater::DaemonForwardingSink>(std::move(analytics_client).value(),
                                                        shell->async->io().get_executor())});
    auto query_client = zq_daemon_client::DaemonQueryClient::create(shell->connection);
    if (!query_client) return {query_client.error(), std::nullopt};
    auto daemon_client =
        std::make_shared<zq_daemon_client::DaemonQueryClient>(std::move(query_client).value());

    // 9: one shell per user and profile, unless explicitly disabled.
    const char* disable = std::getenv("ZQ_DISABLE_SINGLE_INSTANCE");
    std::unique_ptr<zq_webview::SingleInstance> single;
    if (disable && std::string_view(disable) == "1") {
        log::info(
            kRun, "GUI single-instance plugin disabled",
            {{"development_mode", zq_platform::is_development_env()}, {"explicit_override", true}});
    } else {
        zq_webview::SingleInstance::Role role;
        char cwd[4096] = {};
        // One shell per data folder: a profile or another home is another instance.
        const std::string name = zq_webview::SingleInstance::socket_name(
            basics.app_data_root.filename().string() + "." +
            std::to_string(std::hash<std::string>{}(basics.app_data_root.string())));
        auto acquired = zq_webview::SingleInstance::acquire(
            name, {args, getcwd(cwd, sizeof cwd) ? cwd : ""}, role);
        if (acquired && role == zq_webview::SingleInstance::Role::Forwarded) std::exit(0);
        if (acquired) {
            single = std::move(acquired).value();
        } else if (acquired.error().shell_running) {
            log::error(kRun, "launch not handed to the running shell",
                       {{"error", acquired.error().message}});
            return {acquired.error().message, std::nullopt};
        } else {
            log::warn(kRun, "single-instance facility unavailable",
                      {{"error", acquired.error().message}});
        }
    }

    // 10–11: the application.
    zq_webview::GtkOptions options;
    options.data_dir = basics.app_data_root / "webview";
    options.allow_automation = std::getenv("ZQ_WEBVIEW_AUTOMATION") != nullptr;
    auto backend = zq_webview::make_gtk_backend(context, options);
    if (!backend) return {"failed to build the application: " + backend.error(), std::nullopt};
    zq_webview::App app(std::move(backend).value());
    app.set_context(context);
    shell->app = &app;

    auto main_window = std::make_shared<MainWindow>(
        app,
        [async = shell->async](std::chrono::milliseconds delay, std::function<void()> fn) {
            auto timer = std::make_shared<asio::steady_timer>(async->executor(), delay);
            timer->async_wait([timer, fn = std::move(fn)](boost::system::error_code ec) {
                if (!ec) fn();
            });
        },
        [connection = shell->connection] { return connection->connection_info().has_value(); },
        MainWindow::Timings{});
    shell->main_window = main_window;

    auto quit = std::make_shared<lightweight::QuitIntent>();
    auto tray_state = std::make_shared<tray::TrayState>();
    app.manage(shell->runtime);
    app.manage(std::make_shared<commands::content_lock::ContentLockState>());
    app.manage(daemon_client);
    app.manage(shell->connection);
    app.manage(shell->bootstrap_status);
    app.manage(tray_state);
    app.manage(quit);
    app.manage(std::make_shared<lifecycle::PendingNavigation>());
    lifecycle::lifecycle_shell_for(app);
    app.manage(shell->tasks);
    app.manage(std::make_shared<desktop_theme::DesktopThemeState>());
    visual_effects::VisualEffectsService::Sources effects_sources;
    effects_sources.data_dir = basics.app_data_root;
    effects_sources.run_blocking = [async = shell->async](std::function<void()> work) {
        asio::post(async->blocking(), std::move(work));
    };
    auto effects = std::make_shared<visual_effects::VisualEffectsService>(
        shell->async->executor(), std::move(effects_sources));
    app.manage(effects);
    app.manage(std::make_shared<adapters::autostart::AutostartFacility>(
        adapters::autostart::AutostartFacility{zq_platform::make_xdg_autostart(
            {context->identifier, context->product_name, {"--autostart"}, {}, {}})}));
    app.manage(shell->async);
    zq_shell::quick_panel::ensure_quick_panel_state(app);
    app.manage(main_window);
    app.manage<commands::window_chrome::MainWindowReadiness>(
        std::make_shared<Readiness>(main_window));

    zq_webview::Handlers handlers;
    handlers.command = command_registry::make_command_handler(shell->async->executor());
    handlers.page_load = [main_window](zq_webview::App&, zq_webview::Window& window,
                                       zq_webview::PageLoadKind kind, const std::string& url) {
        if (window.label() != "main") return;
        log::info(kRun, "[StartupTiming] main webview page load",
                  {{"window_label", window.label()},
                   {"event", kind == zq_webview::PageLoadKind::Started ? "started" : "finished"},
                   {"url", url}});
        main_window->on_page_load(window, kind);
    };
    handlers.window_event = [main_window, tray_state, daemon_client, async = shell->async, effects](
                                zq_webview::App& a, zq_webview::Window& window,
                                const zq_webview::WindowEvent& event) {
        zq_shell::quick_panel::handle_quick_panel_window_event(a, window, event);
        using Kind = zq_webview::WindowEventKind;
        if (event.kind == Kind::CloseRequested && window.label() == "main") {
            if (tray_state->present()) {
                log::info(kRun, "Main window closing; webview destroyed, app stays in tray");
            } else {
                log::info(kRun, "Tray unavailable; allowing main window close to quit the app");
                // The hidden quick panel outlives the main window, so "no window left" never
                // comes: without a tray nothing could reach this process again. Quit in full.
                lightweight::request_full_quit(a);
            }
        } else if (event.kind == Kind::Destroyed) {
            if (window.label() == "main") main_window->on_destroyed(window);
            // A closed window's reduced-motion report no longer counts.
            asio::co_spawn(async->executor(),
                           visual_effects::forget_window_motion(a, effects, window.label()),
                           asio::detached);
        } else if (event.kind == Kind::Focused) {
            notify_connectivity_opportunity(async->executor(), daemon_client,
                                            ConnectivityReason::foreground);
        }
    };
    handlers.second_instance = [main_window](zq_webview::App& a,
                                             const zq_webview::SecondInstance& launch) {
        handle_second_instance(a, launch, *main_window);
    };
    auto run_events = std::make_shared<lightweight::RunEventContext>();
    run_events->logging = std::move(basics.logging);
    run_events->tasks = shell->tasks;
    run_events->quick_panel_launch = shell->quick_panel_launch;
    run_events->tray_present = [tray_state] { return tray_state->present(); };
    run_events->stop_double_tap_monitor = [&app] {
        zq_shell::quick_panel::stop_double_tap_monitor(app);
    };
    lightweight::install_run_event_handlers(handlers, run_events);
    // The runtime stops before the loop ends, or a coroutine waiting on the main thread would
    // never resume.
    auto exit_handler = handlers.exit;
    handlers.exit = [exit_handler, async = shell->async](zq_webview::App& a,
                                                         const zq_webview::Exit& e) {
        exit_handler(a, e);
        async->stop();
    };
    app.set_handlers(std::move(handlers));
    if (single) {
        single->serve(app);
        app.set_restart_hooks([&single] { single->release(); },
                              [&single, &app] { return single->reclaim(app); });
    }

    if (before_setup) before_setup(app);

    // 12: the loop owns the main thread from here on.
    const int code = app.run([shell](zq_webview::App& a) {
        auto status = setup_app(a, *shell);
        if (!status) {
            // We exit either way; there is nowhere else to report a failure to write stderr.
            (void)std::fprintf(stderr, "Failed to setup app: %s\n", status.error().c_str());
            std::exit(1);
        }
    });
    if (single) single->release();
    std::exit(code);
}

}  // namespace zq_shell::app
