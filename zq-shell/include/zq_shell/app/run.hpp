#pragma once
// The application's run step: logging, folders, shared state, the command dispatcher and the
// window and run-event handlers, then the event loop. It returns only when it fails.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <zq_webview/context.hpp>

namespace zq_webview {
class App;
}

namespace zq_shell::app {

// A start-up error: its message, and the cause it wraps (not printed by the process entry).
struct StartupError {
    std::string message;
    std::optional<std::string> cause;
};

// `before_setup` may register shared state ahead of set-up; set-up keeps an object already
// registered under its type (a test program's own release server, for one).
StartupError run(std::shared_ptr<const zq_webview::Context> context,
                 std::function<void(zq_webview::App&)> before_setup = {});

}  // namespace zq_shell::app
