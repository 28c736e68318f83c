#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <zq_desktop/startup/actions.hpp>
#include <zq_desktop/startup/shell_actions.hpp>
#include <zq_webview/backend.hpp>

#include "app/quit.hpp"
#include "app/shell.hpp"
#include "commands/restart.hpp"
#include "lifecycle/pending_navigation.hpp"
#include "lifecycle/shell_link.hpp"

namespace zq_shell::app {

namespace asio = boost::asio;

namespace {

// What the cold-launch actions may ask of the windows.
class WindowActions final : public zq_desktop::ShellActions {
  public:
    WindowActions(zq_webview::App& app, std::shared_ptr<MainWindow> window)
        : app_(app), window_(std::move(window)) {}
    void show_main_window() override { window_->show(); }
    void enter_lightweight_mode() override {
        app_.backend().post_to_main([&app = app_] { lightweight::enter_lightweight_mode(app); });
    }

  private:
    zq_webview::App& app_;
    std::shared_ptr<MainWindow> window_;
};

}  // namespace

void start_daemon_bootstrap(Shell& shell) {
    asio::co_spawn(shell.async->executor(),
                   zq_desktop::daemon_probe::bootstrap_daemon_in_process(
                       shell.connection, shell.launch_kind, shell.bootstrap_status),
                   asio::detached);
}

void spawn_cold_launch(Shell& shell) {
    auto actions = std::make_shared<WindowActions>(*shell.app, shell.main_window);
    asio::co_spawn(shell.async->executor(),
                   zq_desktop::startup::actions::cold_launch_startup_task(actions, shell.connection,
                                                                          shell.launch_kind),
                   asio::detached);
}

}  // namespace zq_shell::app
