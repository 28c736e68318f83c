#include "zq_daemon_process/diag.hpp"

#include <boost/json/serialize.hpp>
#include <mutex>
#include <source_location>
#include <vector>
#include <zq_observability/log.hpp>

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
namespace obs = zq_observability;

obs::Level to_obs(Level level) {
    switch (level) {
        case Level::Trace:
            return obs::Level::trace;
        case Level::Debug:
            return obs::Level::debug;
        case Level::Info:
            return obs::Level::info;
        case Level::Warn:
            return obs::Level::warn;
        case Level::Error:
            return obs::Level::error;
    }
    return obs::Level::info;
}

// Without a sink of its own the line goes to the shell's structured log.
void forward_to_shell_log(const Event& event) {
    const auto level = to_obs(event.level);
    if (static_cast<int>(level) <
        obs::detail::g_min_enabled_level.load(std::memory_order_relaxed)) {
        return;
    }
    std::vector<std::string> texts;  // keeps serialised values alive for the call
    texts.reserve(event.fields.size());
    std::vector<obs::Field> fields;
    fields.reserve(event.fields.size());
    for (const auto& [key, value] : event.fields) {
        std::string_view name(key.data(), key.size());
        if (value.is_string()) {
            fields.push_back(
                {name, std::string_view(value.get_string().data(), value.get_string().size())});
        } else if (value.is_int64()) {
            fields.push_back({name, value.get_int64()});
        } else if (value.is_uint64()) {
            fields.push_back({name, value.get_uint64()});
        } else if (value.is_double()) {
            fields.push_back({name, value.get_double()});
        } else if (value.is_bool()) {
            fields.push_back({name, value.get_bool()});
        } else {
            texts.push_back(boost::json::serialize(value));
            fields.push_back({name, obs::DebugText{texts.back()}});
        }
    }
    obs::Span span;
    if (!event.span.empty()) span = obs::make_span(nullptr, event.span, {});
    obs::detail::dispatch(obs::Event{level, event.target, event.message,
                                     std::span<const obs::Field>(fields.data(), fields.size()),
                                     span ? &span : nullptr, std::source_location::current()});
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
    try {
        if (sink) {
            sink(event);
        } else {
            forward_to_shell_log(event);
        }
    } catch (...) {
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
