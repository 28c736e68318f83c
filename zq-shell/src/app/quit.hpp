#pragma once
// How the shell ends, and whether the daemon ends with it: the last window closing (the shell
// stays resident when there is a tray), a full quit (tray Quit, Ctrl-C: the daemon is stopped),
// lightweight mode (the daemon keeps running) and a quick-panel-only first launch.

#include <atomic>
#include <boost/asio/awaitable.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <zq_observability/init.hpp>
#include <zq_webview/app.hpp>

namespace zq_desktop::task_registry {
class TaskRegistry;
}

namespace zq_shell::lightweight {

struct QuitIntent {
    std::atomic<bool> full_quit{false};
    std::atomic<bool> keep_daemon{false};
};

void request_full_quit(zq_webview::App& app);
void enter_lightweight_mode(zq_webview::App& app);
void show_lightweight_notification(zq_webview::App& app);

// Stops the local daemon through its process record. True only when a terminate request
// succeeded. Never signals a stale pid or a daemon hosted inside another GUI process.
bool stop_local_daemon();

struct RunEventContext {
    std::optional<zq_observability::LoggingGuard> logging;
    std::shared_ptr<zq_desktop::task_registry::TaskRegistry> tasks;
    bool quick_panel_launch = false;
    std::function<bool()> tray_present;
    std::function<void()> stop_double_tap_monitor;
    // Replaced in tests; by default the process record's daemon is stopped.
    std::function<bool()> stop_daemon = stop_local_daemon;
    // Ends the process at once (the quick-panel-only launch); replaced in tests.
    std::function<void(int)> exit_now;
};

// Installs the exit-requested and exit handlers on `handlers`.
void install_run_event_handlers(zq_webview::Handlers& handlers,
                                std::shared_ptr<RunEventContext> context);

// Waits for SIGINT (and SIGTERM) and requests a full quit.
boost::asio::awaitable<void> listen_for_ctrl_c(zq_webview::App& app);

}  // namespace zq_shell::lightweight
