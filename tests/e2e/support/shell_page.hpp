#pragma once
// The shell's main window driven through WebDriver: the shell started with automation on, the
// page's command table awaited, clicks by accessible name, and the daemon calls the page itself
// would make.

#include <boost/json.hpp>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "session.hpp"
#include "webdriver.hpp"

namespace zq_e2e {

// An element's place in the page, in whole pixels.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class ShellPage {
  public:
    // Why the shell cannot be driven here (no Xvfb, no WebKitWebDriver, the shell or its daemon
    // not built); empty when it can.
    static std::string missing();
    // Starts WebKitWebDriver and, through it, the shell with `home`'s environment on `display`
    // plus `extra_env`; empty with the reason in `error` when either does not come up.
    // `program` is the shell's executable: the built `morvessa` unless a test names its own build.
    static std::unique_ptr<ShellPage> launch(
        const Home& home, const std::string& display, std::string& error,
        const std::map<std::string, std::string>& extra_env = {},
        const std::filesystem::path& program = {});

    // Waits until the page has its command table, then installs the helpers below. Call again
    // after a reload.
    bool ready(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Runs `before` (say, a stored choice for the next load), reloads the page and waits until
    // the new document, not the one going away, is ready.
    bool reload(const std::string& before = {});
    bool truthy(const std::string& script);
    // Runs a promise expression in the page: {"ok": value} or {"err": text}.
    boost::json::value page(const std::string& promise_expression);
    // The daemon's answer to a call made with the page's own session: {"status", "body"}.
    boost::json::value daemon(const std::string& method, const std::string& path);
    // Clicks the first button, switch, link, radio or tab whose accessible name or text is `name`.
    bool click(const std::string& name,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool shows_text(const std::string& text,
                    std::chrono::milliseconds timeout = std::chrono::seconds(20));
    std::string text();
    // Where the first element `selector` finds lies; none when there is none.
    std::optional<Box> box_of(const std::string& selector);
    // Once nothing animates, two frames later: the page has painted what it shows.
    bool settled();
    WebDriver& driver() { return *driver_; }
    // Ends the shell through its full quit and the driver with it.
    void quit() { driver_->quit_browser(); }

  private:
    std::unique_ptr<WebDriver> driver_;
};

}  // namespace zq_e2e
