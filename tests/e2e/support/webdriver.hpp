#pragma once
// A small WebDriver client for WebKitWebDriver, which drives the shell's real webviews.

#include <sys/types.h>

#include <boost/json/value.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "session.hpp"

namespace zq_e2e {

class WebDriver {
  public:
    // Starts WebKitWebDriver with `env` (the shell it launches inherits it).
    static std::unique_ptr<WebDriver> start(const std::map<std::string, std::string>& env,
                                            const std::filesystem::path& output);
    ~WebDriver();

    // Launches `binary` and attaches to its main window. Empty on failure (see last_error()).
    bool new_session(const std::filesystem::path& binary);
    void end_session();
    // Ends the shell the session launched through its full quit (Ctrl-C), which stops the daemon
    // it spawned, and waits until it has ended. The driver itself would only kill it.
    void quit_browser();

    // Runs an async script (`arguments[0]` is the completion callback); its result value.
    std::optional<boost::json::value> execute_async(const std::string& script);
    std::optional<boost::json::value> execute(const std::string& script);
    // The webviews the session can drive, and a switch of the current one.
    std::vector<std::string> window_handles();
    bool switch_to_window(const std::string& handle);
    // A PNG of the current page's window as it shows on the test's display, saved to `path`.
    bool screenshot(const std::filesystem::path& path);
    const std::string& last_error() const { return error_; }

  private:
    std::optional<boost::json::value> call(const std::string& method, const std::string& path,
                                           const boost::json::value* body);
    std::unique_ptr<Process> process_;
    std::filesystem::path home_;  // the HOME the driver and the shell it launches run with
    std::string display_;         // the X display they show on
    unsigned short port_ = 0;
    std::string session_;
    std::string error_;
};

}  // namespace zq_e2e
