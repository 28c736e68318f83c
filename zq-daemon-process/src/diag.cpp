#include "zq_daemon_process/diag.hpp"

#include <mutex>

namespace zq_daemon_process::diag {
namespace {
std::mutex& sink_mutex() {
    static std::mutex m;
    return m;
}
Sink& sink_slot() {
    static Sink s;
    return s;
}
}  // namespace

Sink set_sink(Sink sink) {
    std::lock_guard lock(sink_mutex());
    Sink old = std::move(sink_slot());
    sink_slot() = std::move(sink);
    return old;
}

void emit(Event event) {
    Sink sink;
    {
        std::lock_guard lock(sink_mutex());
        sink = sink_slot();
    }
    // A sink that throws must not take the lifecycle code down with it.
    if (sink) {
        try {
            sink(event);
        } catch (...) {
        }
    }
}

const char* level_name(Level level) {
    switch (level) {
        case Level::Trace:
            return "TRACE";
        case Level::Debug:
            return "DEBUG";
        case Level::Info:
            return "INFO";
        case Level::Warn:
            return "WARN";
        case Level::Error:
            return "ERROR";
    }
    return "INFO";
}

}  // namespace zq_daemon_process::diag
