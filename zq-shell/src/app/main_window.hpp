#pragma once
// The main window is created hidden and revealed only when its page is ready to be seen. Each
// creation gets a new generation number; events of an older window never touch a newer one.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <zq/result.hpp>
#include <zq_webview/app.hpp>

namespace zq_shell::app {

struct MainWindowLoadState {
    std::uint64_t generation = 0;
    bool page_loaded = false;
    bool frontend_ready = false;
    bool reveal_pending = false;
    bool reveal_forced = false;
    bool daemon_connected_at_creation = false;
    bool content_presented = false;
    bool restoring = false;
    bool destroyed = false;
};

// The single reveal rule. True at most once per pending reveal (it clears reveal_pending).
bool take_reveal_when_ready(MainWindowLoadState& state);

// Restores from minimised, shows and focuses, in that order.
void reveal_window(zq_webview::Window& window);

class MainWindow {
  public:
    struct Timings {
        std::chrono::milliseconds restore{500};
        std::chrono::milliseconds fallback{10'000};
    };
    // Schedules `fn` after `delay` off the main thread (the asynchronous runtime).
    using Scheduler =
        std::function<void(std::chrono::milliseconds delay, std::function<void()> fn)>;

    MainWindow(zq_webview::App& app, Scheduler schedule, std::function<bool()> daemon_connected,
               Timings timings);

    // Creates the window if needed and asks for a reveal. Runs on the main thread; from any other
    // thread it is posted there, so the creation lock is never awaited by the main thread.
    void show();

    // The page of `generation` committed its first render; true when the window is to be
    // revealed now (the caller reveals it, outside the state lock).
    bool commit_frontend_ready(std::uint64_t generation);
    // The page shows useful content or an actionable failure.
    void presentation_ready(const std::string& caller_label, const std::string& generation);
    // Runs, on the reporting thread, each time the current page reports its content presented.
    void set_presented_listener(std::function<void()> listener);

    // Application-wide handlers' share for the main window.
    void on_page_load(zq_webview::Window& window, zq_webview::PageLoadKind kind);
    void on_destroyed(zq_webview::Window& window);

    // The delayed steps, public so that tests can run them without waiting.
    void restore_elapsed(std::uint64_t generation);
    void readiness_timeout(std::uint64_t generation);

    MainWindowLoadState snapshot() const;

  private:
    void show_on_main();
    std::uint64_t generation_of(const zq_webview::Window& window) const;
    void reveal_current(const char* message, std::uint64_t generation);

    zq_webview::App& app_;
    Scheduler schedule_;
    std::function<bool()> daemon_connected_;
    Timings timings_;
    std::mutex creation_;
    mutable std::mutex state_mutex_;
    MainWindowLoadState state_;
    std::function<void()> presented_listener_;          // under state_mutex_
    std::map<const void*, std::uint64_t> generations_;  // window identity → its generation
};

}  // namespace zq_shell::app
