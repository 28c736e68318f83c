#include "bridge_subscriber/setup.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/json.hpp>
#include <chrono>
#include <fstream>
#include <sstream>
#include <zq_desktop/shell_settings/shell_settings.hpp>
#include <zq_observability/log.hpp>
#include <zq_webview/main_thread.hpp>

#include "adapters/autostart.hpp"
#include "app/quit.hpp"
#include "app/shell.hpp"
#include "commands/restart.hpp"
#include "desktop_theme/desktop_theme.hpp"
#include "lifecycle/shell_link.hpp"
#include "quick_panel/quick_panel.hpp"
#include "tray/device_sync/device_sync.hpp"
#include "tray/events.hpp"
#include "tray/tray.hpp"
#include "updater/app_side.hpp"
#include "updater/scheduler_setup.hpp"
#include "updater/tray_check.hpp"

namespace zq_shell::app {

namespace log = zq_observability::log;
namespace asio = boost::asio;
constexpr std::string_view kRun = "zq_shell::run";
// The latest the quick panel's page waits for the main page (one that never presents, say).
constexpr std::chrono::seconds kPanelPageLoadFallback{3};

namespace {

void build_tray(zq_webview::App& app, Shell& shell, std::shared_ptr<tray::TrayState> tray_state,
                const std::string& language, bool sync_enabled) {
    auto on_main = [&app](std::function<void()> work) {
        return zq_webview::run_on_main(app.backend(), std::move(work));
    };
    auto notifier = tray::desktop_notifier();
    auto executor = shell.async->executor();

    auto actions = std::make_shared<tray::TrayActions>();
    actions->show_main_window = [&shell] { shell.main_window->show(); };
    actions->enter_lightweight_mode = [&app] { lightweight::enter_lightweight_mode(app); };
    actions->request_full_quit = [&app] { lightweight::request_full_quit(app); };
    actions->full_restart = [&app, executor] {
        auto link = lifecycle::lifecycle_shell_for(app);
        asio::co_spawn(
            executor,
            [link]() -> asio::awaitable<void> {
                // A failure is logged where it happens, and no page waits for it.
                (void)co_await commands::restart::full_restart(*link);
            },
            asio::detached);
    };
    actions->toggle_sync = [&app, &shell, tray_state, on_main, notifier, executor] {
        auto emit = [&app] { app.emit("settings://sync-changed", boost::json::value(nullptr)); };
        asio::co_spawn(
            executor,
            tray::toggle_sync_from_tray(tray_state, shell.connection, on_main, emit, notifier),
            asio::detached);
    };
    actions->run_tray_update_check = [&app, executor] {
        asio::co_spawn(executor, updater::run_tray_update_check(app), asio::detached);
    };

    tray::TraySetup setup;
    setup.executor = executor;
    const auto cache = shell.runtime->app_data_root() / "cache";
    setup.factory = [cache](zq_webview::TraySpec spec) {
        return zq_webview::create_tray(std::move(spec), cache.string());
    };
    setup.on_menu = [&app, tray_state, actions, notifier](const std::string& id) {
        tray::handle_tray_menu_event(app, *tray_state, *actions, id, notifier);
    };
    setup.on_activate = [&shell] { shell.main_window->show(); };
    setup.start_device_sync = [&app, &shell, notifier, tray_state](
                                  std::shared_ptr<tray::device_sync::DeviceSyncMenuState> devices,
                                  std::shared_ptr<tray::device_sync::DeviceSyncRequests> requests) {
        app.listen("devices://sync-changed", [requests](const std::string&) {
            tray::device_sync::request_device_sync_refresh(*requests);
        });
        tray::device_sync::TaskDeps deps;
        deps.connection = shell.connection;
        deps.render = [&app, devices](
                          std::optional<std::string> peer,
                          std::optional<std::vector<tray::device_sync::Entry>> entries) {
            return zq_webview::run_on_main(app.backend(), [devices, peer, entries] {
                return tray::device_sync::render_device_sync_items(*devices, peer, entries);
            });
        };
        deps.broadcast = [&app](const std::string& peer) {
            app.emit("devices://sync-changed", boost::json::value(peer));
        };
        deps.notify_failure = [tray_state, notifier] {
            tray::notify_sync_failure(*tray_state, notifier);
        };
        shell.tasks->spawn(shell.async->executor(), "tray_device_sync",
                           [deps, requests](zq_desktop::task_registry::CancellationToken token) {
                               auto with_token = deps;
                               with_token.token = std::move(token);
                               return tray::device_sync::run_device_sync_menu(std::move(with_token),
                                                                              requests);
                           });
    };
    setup.on_built = [&app, tray_state] {
        app.listen("settings://changed", [tray_state](const std::string& payload) {
            tray::refresh_tray_sync_item(*tray_state, payload);
        });
    };
    auto built = tray::build_system_tray(app, *tray_state, language, sync_enabled, setup);
    if (!built) log::error(kRun, "Failed to initialize system tray: " + built.error());
}

}  // namespace

zq::Status<std::string> setup_app(zq_webview::App& app, Shell& shell) {
    // 1. A launch that only asked for the quick panel, with no shell running, has nothing to do.
    if (shell.quick_panel_launch) {
        const char* text = "Morvessa GUI is not running; cannot show the quick panel";
        log::error(
            kRun, text,
            {{"error_kind", "quick_panel_gui_unavailable"}, {"retryable", true}, {"error", text}});
        asio::post(shell.async->executor(), [&app] { app.request_exit(1); });
        return zq::ok();
    }

    // 2. Desktop theme preference.
    if (auto theme = app.state<desktop_theme::DesktopThemeState>())
        desktop_theme::load_desktop_theme_preference(*theme, shell.runtime->app_data_root());

    // 3. The application handle, for event emission from tasks.
    shell.runtime->set_app_handle(&app);
    log::info(kRun, "AppHandle set on ShellAppRuntime for event emission");

    // 4–5. Activity HUD sweeper and realtime bridge. Device changes refresh the tray's device
    // menu once the tray exists.
    auto realtime = bridge_subscriber::start_realtime_services(
        shell.async->executor(), shell.connection, shell.tasks->token(), [&app] {
            using Result = bridge_subscriber::DeviceSyncRefreshResult;
            auto tray_state = app.state<tray::TrayState>();
            if (!tray_state) return Result::NoTray;
            std::shared_ptr<tray::device_sync::DeviceSyncRequests> requests;
            {
                std::lock_guard lock(tray_state->mutex);
                if (!tray_state->record) return Result::NoTray;
                requests = tray_state->record->requests;
            }
            return requests->send({}) ? Result::Sent : Result::ChannelClosed;
        });
    if (realtime.hud) app.manage(realtime.hud);
    if (realtime.bridge) app.manage(realtime.bridge);

    // 6. Daemon bootstrap (not awaited).
    start_daemon_bootstrap(shell);

    // 7. Ctrl-C.
    asio::co_spawn(shell.async->executor(), lightweight::listen_for_ctrl_c(app), asio::detached);

    // 8. Shell settings, read before the daemon is reachable.
    auto loaded = asio::co_spawn(shell.async->executor(),
                                 zq_desktop::shell_settings::load_shell_settings(
                                     shell.async->blocking(), shell.runtime->settings_path()),
                                 asio::use_future)
                      .get();
    zq_desktop::shell_settings::StartupSettings settings;
    std::string language = "en-US";
    bool sync_enabled = false;
    bool panel_enabled = false;
    auto modifier = zq_desktop::shell_settings::QuickPanelDoubleTapModifier::Disabled;
    if (loaded) {
        settings = *loaded;
        language = settings.language;
        sync_enabled = settings.sync_enabled;
        panel_enabled = settings.enabled;
        modifier = settings.double_tap_modifier;
        quick_panel::set_quick_panel_position_preference(app, settings.position);
    } else {
        log::warn(kRun,
                  "Failed to load settings for startup: " + loaded.error() + ", using defaults");
    }

    // 9. Quick panel toggle controller.
    quick_panel::initialize_quick_panel_controller(app, panel_enabled);

    // 10. Start at login follows the stored setting.
    if (loaded) {
        auto reconciled = adapters::autostart::apply_os_autostart(app, settings.auto_start);
        if (!reconciled)
            log::warn(kRun, "Failed to reconcile OS autostart on startup",
                      {{"error", reconciled.error()}, {"auto_start", settings.auto_start}});
    } else {
        log::warn(kRun, "Skipping OS autostart reconcile: startup settings failed to load");
    }

    // 11. Tray.
    if (auto tray_state = app.state<tray::TrayState>())
        build_tray(app, shell, tray_state, language, sync_enabled);

    // 12. Global shortcut and the quick panel's toggle bindings.
    if (panel_enabled) {
        quick_panel::register_quick_panel_shortcuts(app, settings.keyboard_shortcuts);
    } else {
        log::info(kRun, "Quick panel disabled in settings, skipping global shortcut registration");
        modifier = zq_desktop::shell_settings::QuickPanelDoubleTapModifier::Disabled;
    }

    // 13. Modifier double tap.
    if (auto started = quick_panel::start_double_tap_detector(app, modifier); !started)
        return zq::fail(started.error());

    // 14. Main window.
    if (loaded && settings.start_hidden) {
        log::info(kRun, "Silent/Lightweight start: main window not created at boot");
        if (settings.silent_start) lightweight::show_lightweight_notification(app);
    } else {
        shell.main_window->show();
        log::info(kRun, "Main window show requested (silent_start=false)");
    }

    // 15. Quick panel window. While the main page starts, the panel's page waits until the main
    // page has presented its content (or a show is asked for, or kPanelPageLoadFallback passed).
    if (panel_enabled) {
        const bool main_page_starting = app.get_window("main").has_value();
        quick_panel::pre_create_quick_panel(app, main_page_starting);
        if (main_page_starting) {
            shell.main_window->set_presented_listener(
                [&app] { quick_panel::load_quick_panel_page(app); });
            auto timer = std::make_shared<asio::steady_timer>(shell.async->executor(),
                                                              kPanelPageLoadFallback);
            timer->async_wait([&app, timer](boost::system::error_code ec) {
                if (!ec) quick_panel::load_quick_panel_page(app);
            });
        }
    }

    // 16. Update facility.
    app.manage(std::make_shared<updater::PendingUpdate>());
    auto last_check = std::make_shared<updater::LastCheckAt>();
    last_check->unix_secs = updater::now_unix_secs();
    app.manage(last_check);
    app.manage(std::make_shared<updater::UpdaterFacility>(*updater::facility_of(app)));
    app.manage(std::make_shared<updater::UpdaterHooks>(
        updater::connected_hooks(app, shell.runtime->analytics_sink())));

    // 17. Backend initialisation.
    asio::post(shell.async->executor(), [&shell] { initialize_backend(shell); });

    log::info(kRun, "App runtime initialized, backend initialization started");
    return zq::ok();
}

}  // namespace zq_shell::app
