#pragma once
// The window-level actions the lifecycle code asks of the application shell. The shell implements
// them over its windows and exit handling; tests record the calls.

namespace zq_desktop {

class ShellActions {
  public:
    virtual ~ShellActions() = default;
    // Shows the main window, creating it from its definition when it does not exist.
    virtual void show_main_window() = 0;
    // Ends the GUI with exit code 0 and leaves the daemon running.
    virtual void enter_lightweight_mode() = 0;
};

}  // namespace zq_desktop
