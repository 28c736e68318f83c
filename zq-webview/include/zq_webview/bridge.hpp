#pragma once
// The command bridge as the shell sees it: a page calls `invoke(name, args)`, the framework hands
// the call to the one registered handler as an Invocation, and the handler answers exactly once
// through the Invocation's Responder, from any thread.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zq_webview {

class App;

// One-shot answer to a page's call. Copies share the same slot: the first resolve or reject wins,
// later ones are ignored. Thread-safe; the answer is delivered to the page on the main thread.
class Responder {
  public:
    using Sink = std::function<void(bool ok, boost::json::value payload)>;

    Responder() = default;
    explicit Responder(Sink sink);

    void resolve(boost::json::value payload) const;
    void reject(boost::json::value error) const;
    bool answered() const;

  private:
    struct Slot;
    std::shared_ptr<Slot> slot_;
};

struct Invocation {
    std::string command;       // "get_device_id", or "plugin:window|hide" for facility commands
    boost::json::object args;  // the named arguments, as the page sent them
    std::string window_label;  // label of the calling window ("main", "quick-panel", "updater", …)
    std::string origin;        // origin of the calling page, e.g. "zq://localhost"
    Responder responder;
    // Members the page's message gave twice, as JSON pointers into `args` ("/trace"); a DOM keeps
    // only the last of them, so the bridge records them for the readers that must refuse them.
    std::vector<std::string> repeated;
};

// The shell registers one handler for its own commands; facility commands ("plugin:…") are answered
// by the framework itself after the window's grant is checked.
using CommandHandler = std::function<void(App& app, Invocation invocation)>;

}  // namespace zq_webview
