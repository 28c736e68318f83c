#pragma once
// The update machinery that the backend initialisation starts: the notification gate with its
// stores, the wake from sleep and the scheduler task.

#include <memory>

#include "app/shell.hpp"
#include "updater/hooks.hpp"
#include "updater/notify_gate.hpp"

namespace zq_shell::updater {

// The hooks set-up registers: reports go to the analytics sink, found versions to the gate.
UpdaterHooks connected_hooks(zq_webview::App& app, std::shared_ptr<AnalyticsSink> analytics);

// Loads the three stores and registers the gate as managed state; a gate registered already
// stays and is returned.
std::shared_ptr<NotifyContext> install_notify_context(app::Shell& shell);

// Builds the scheduler's daemon clients, registers for resume notifications and starts the
// scheduler as the tracked task "update_scheduler". Without its clients nothing starts.
void start_update_scheduler(app::Shell& shell, std::shared_ptr<NotifyContext> notify);

}  // namespace zq_shell::updater
