#pragma once
// The lifecycle code's log seam: every line these components write goes through `emit`. By default
// it goes to the shell's structured log (zq_observability); tests install a sink of their own that
// records the lines so they can assert on what was said.

#include <boost/json/object.hpp>
#include <functional>
#include <string>

namespace zq_daemon_process::diag {

enum class Level { Trace, Debug, Info, Warn, Error };

struct Event {
    Level level = Level::Info;
    std::string target;  // module path, e.g. "zq_desktop::daemon_probe"
    std::string message;
    boost::json::object fields;
    std::string span;  // name of the enclosing span, empty when none
};

using Sink = std::function<void(const Event&)>;

// Replaces the sink; returns the previous one. An empty sink restores the shell log.
Sink set_sink(Sink sink);
void emit(Event event);

inline void log(Level level, std::string target, std::string message,
                boost::json::object fields = {}, std::string span = {}) {
    emit(Event{level, std::move(target), std::move(message), std::move(fields), std::move(span)});
}

const char* level_name(Level level);

}  // namespace zq_daemon_process::diag
