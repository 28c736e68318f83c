#pragma once
// The shell's process-wide objects, created by the run function and shared by the set-up step,
// the handlers and the background tasks.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <zq_daemon_client/connection.hpp>
#include <zq_desktop/daemon_probe/bootstrap.hpp>
#include <zq_desktop/task_registry/task_registry.hpp>
#include <zq_webview/app.hpp>

#include "app/async_runtime.hpp"
#include "app/main_window.hpp"
#include "runtime.hpp"

namespace zq_shell::app {

using zq_desktop::daemon_probe::DaemonBootstrapStatus;
using zq_desktop::daemon_probe::DaemonLaunchKind;

struct Shell {
    zq_webview::App* app = nullptr;
    std::shared_ptr<ShellAppRuntime> runtime;
    std::shared_ptr<zq_daemon_client::DaemonConnectionState> connection;
    std::shared_ptr<DaemonLaunchKind> launch_kind;
    std::shared_ptr<DaemonBootstrapStatus> bootstrap_status;
    std::shared_ptr<zq_desktop::task_registry::TaskRegistry> tasks;
    std::shared_ptr<AsyncRuntime> async;
    std::shared_ptr<MainWindow> main_window;
    bool quick_panel_launch = false;
};

// The one-time set-up step, run on the main thread before the first event.
zq::Status<std::string> setup_app(zq_webview::App& app, Shell& shell);

// The background part of start-up: device name, cold launch, update stores.
void initialize_backend(Shell& shell);

// Probes, adopts or starts the daemon; not awaited by the set-up step.
void start_daemon_bootstrap(Shell& shell);
// The cold-launch actions (automatic unlock, lifecycle retry, restoring the last entry, the
// lightweight hand-off); detached, not tracked.
void spawn_cold_launch(Shell& shell);

// Writes the computer's name into settings.json's general.device_name unless a non-empty name is
// there. Keeps every other member; objects are written with their keys sorted.
zq::Status<std::string> initialize_default_device_name(const std::filesystem::path& settings_path,
                                                       const std::string& computer_name);

}  // namespace zq_shell::app
