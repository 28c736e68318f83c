#pragma once
// The application's run step: logging, folders, shared state, the command dispatcher and the
// window and run-event handlers, then the event loop. It returns only when it fails.

#include <memory>
#include <optional>
#include <string>
#include <zq_webview/context.hpp>

namespace zq_shell::app {

// A start-up error: its message, and the cause it wraps (not printed by the process entry).
struct StartupError {
    std::string message;
    std::optional<std::string> cause;
};

StartupError run(std::shared_ptr<const zq_webview::Context> context);

}  // namespace zq_shell::app
