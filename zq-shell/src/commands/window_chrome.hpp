#pragma once
// The main window's readiness reports and its window chrome.

#include <cstdint>
#include <optional>
#include <string_view>

#include "commands/spec_helpers.hpp"

namespace zq_shell::commands::window_chrome {

// What the readiness commands need of the main window's load state. The window subsystem owns
// that state and registers its implementation with the application
// (`app.manage<MainWindowReadiness>(…)`).
class MainWindowReadiness {
  public:
    virtual ~MainWindowReadiness() = default;
    // Under the load-state lock: when `generation` is the current one, set the frontend-ready flag
    // and say whether the window is to be revealed now (the reveal rule). A generation of an
    // earlier page load changes nothing and answers false.
    virtual bool commit_frontend_ready(std::uint64_t generation) = 0;
    // Called after the lock is released when the answer above was yes.
    virtual void reveal(zq_webview::App& app, const std::string& label) = 0;
};

// An unsigned 64-bit decimal: an optional leading '+', then digits only; none on anything else.
std::optional<std::uint64_t> parse_window_generation(std::string_view text);

// Answered inline on the delivering thread.
void mark_main_window_ready(zq_webview::App& app, zq_webview::Invocation invocation,
                            const CommandSpec& spec);

CommandSpec main_window_presentation_ready_command();
CommandSpec set_traffic_light_position_command();
CommandSpec mark_main_window_ready_command();

}  // namespace zq_shell::commands::window_chrome
