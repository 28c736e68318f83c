#pragma once
#include <memory>
// What the restart commands need of the application: sending an event to every page and
// restarting the shell process. The application shell provides it over its webview app; tests
// record the calls.

#include <boost/asio/awaitable.hpp>
#include <boost/json/value.hpp>
#include <string>
#include <zq/result.hpp>

namespace zq_webview {
class App;
}

namespace zq_shell::lifecycle {

class LifecycleShell {
  public:
    virtual ~LifecycleShell() = default;
    // To all pages; the error text says why it could not be sent.
    virtual zq::Status<std::string> emit_to_all(const std::string& event,
                                                const boost::json::value& payload) = 0;
    // Starts a fresh instance of the executable and ends this process through the normal exit
    // path (which leaves the daemon running). A failure says why no instance started: this
    // process then runs on as before.
    virtual boost::asio::awaitable<zq::Status<std::string>> restart_application() = 0;
};

// The webview application as a LifecycleShell.
class WebviewLifecycleShell final : public LifecycleShell {
  public:
    explicit WebviewLifecycleShell(zq_webview::App& app) : app_(app) {}
    zq::Status<std::string> emit_to_all(const std::string& event,
                                        const boost::json::value& payload) override;
    boost::asio::awaitable<zq::Status<std::string>> restart_application() override;

  private:
    zq_webview::App& app_;
};

// The application's registered link, registering one over `app` when there is none yet.
std::shared_ptr<LifecycleShell> lifecycle_shell_for(zq_webview::App& app);

}  // namespace zq_shell::lifecycle
