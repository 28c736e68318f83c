#pragma once
// Structured logging for every component of the shell.
//
//   namespace log = zq_observability::log;   // inside your own namespace (::log is <cmath>'s)
//   auto span = log::span("command.quick_panel.paste", {{"trace_id", trace_id}});
//   log::info(span, "zq_shell::quick_panel", "Pasted entry", {{"entry_id", id}, {"items", n}});
//   log::warn("zq_desktop::settings", "settings.json unreadable", {{"error", ec}});
//
// A span is a value: pass it (or a child of it) to the code that works for it, including across
// co_await. Nothing is kept in thread-local state, so a coroutine resumed on another thread of the
// pool logs under the same span.
//
// Field values are borrowed for the duration of the call only: temporaries are fine.

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <variant>

namespace zq_observability {

enum class Level : std::uint8_t { trace = 0, debug = 1, info = 2, warn = 3, error = 4 };

std::string_view level_name(Level level);  // "TRACE", "DEBUG", "INFO", "WARN", "ERROR"

__extension__ using Int128 = __int128;
__extension__ using UInt128 = unsigned __int128;

// Bytes, written as "[0a ff]".
struct Bytes {
    std::span<const std::uint8_t> data;
};
// A value logged by its descriptive text rather than as a typed value.
struct DebugText {
    std::string_view text;
};
// An error's display text, for errors that are not std::error_code or exceptions.
struct ErrorText {
    std::string_view text;
};

// One field value. Converts implicitly from the usual types.
class Value {
  public:
    using Storage = std::variant<double, std::int64_t, std::uint64_t, Int128, UInt128, bool,
                                 std::string_view, Bytes, std::error_code, const std::exception*,
                                 ErrorText, const std::filesystem::path*, DebugText>;

    Value(bool v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(float v) : v_(static_cast<double>(v)) {}
    template <class T>
    requires(std::is_integral_v<T>&& std::is_signed_v<T> && !std::is_same_v<T, char>) Value(T v)
        : v_(static_cast<std::int64_t>(v)) {}
    template <class T>
    requires(std::is_integral_v<T>&& std::is_unsigned_v<T> && !std::is_same_v<T, bool>) Value(T v)
        : v_(static_cast<std::uint64_t>(v)) {}
    Value(Int128 v) : v_(v) {}
    Value(UInt128 v) : v_(v) {}
    Value(const char* v) : v_(std::string_view(v)) {}
    Value(std::string_view v) : v_(v) {}
    Value(const std::string& v) : v_(std::string_view(v)) {}
    Value(Bytes v) : v_(v) {}
    Value(const std::error_code& v) : v_(v) {}
    Value(const std::exception& v) : v_(&v) {}
    Value(ErrorText v) : v_(v) {}
    Value(const std::filesystem::path& v) : v_(&v) {}
    Value(DebugText v) : v_(v) {}

    const Storage& storage() const { return v_; }

  private:
    Storage v_;
};

struct Field {
    std::string_view name;
    Value value;
};

using Fields = std::initializer_list<Field>;

namespace detail {
struct SpanData;
}

// A named unit of work with fields; events logged under it carry its name and the fields of it
// and its ancestors. Cheap to copy (shared), safe to use from any thread.
class Span {
  public:
    Span() = default;  // no span

    explicit operator bool() const { return data_ != nullptr; }
    std::string_view name() const;
    Span parent() const;

    // A span nested in this one.
    Span child(std::string_view name, Fields fields = {}) const;

    // Adds or replaces one field.
    void record(std::string_view name, const Value& value) const;

    const detail::SpanData* data() const { return data_.get(); }

  private:
    friend Span make_span(const Span* parent, std::string_view name, Fields fields);
    explicit Span(std::shared_ptr<detail::SpanData> data) : data_(std::move(data)) {}
    std::shared_ptr<detail::SpanData> data_;
};

Span make_span(const Span* parent, std::string_view name, Fields fields);

// Everything a log output needs to know about one event.
struct Event {
    Level level;
    std::string_view target;
    std::string_view message;
    std::span<const Field> fields;
    const Span* span;  // may be null: no span
    std::source_location location;
};

namespace detail {
// Least severe level any installed output may want; events below it return at once.
extern std::atomic<int> g_min_enabled_level;
void dispatch(const Event& event);

inline void emit(Level level, const Span* span, std::string_view target, std::string_view message,
                 Fields fields, const std::source_location& location) {
    if (static_cast<int>(level) < g_min_enabled_level.load(std::memory_order_relaxed)) return;
    dispatch(Event{level, target, message, std::span<const Field>(fields.begin(), fields.size()),
                   span != nullptr && *span ? span : nullptr, location});
}
}  // namespace detail

// True when some output would write an event of this level and target; for skipping expensive
// preparation of fields.
bool enabled(Level level, std::string_view target);

namespace log {

using zq_observability::Bytes;
using zq_observability::DebugText;
using zq_observability::ErrorText;
using zq_observability::Field;
using zq_observability::Fields;
using zq_observability::Level;
using zq_observability::Span;

inline Span span(std::string_view name, Fields fields = {}) {
    return make_span(nullptr, name, fields);
}
inline Span span(const Span& parent, std::string_view name, Fields fields = {}) {
    return make_span(&parent, name, fields);
}

inline void event(Level level, std::string_view target, std::string_view message,
                  Fields fields = {},
                  std::source_location location = std::source_location::current()) {
    detail::emit(level, nullptr, target, message, fields, location);
}
inline void event(Level level, const Span& span, std::string_view target, std::string_view message,
                  Fields fields = {},
                  std::source_location location = std::source_location::current()) {
    detail::emit(level, &span, target, message, fields, location);
}

#define ZQ_OBSERVABILITY_LEVEL_FUNCTIONS(fn, lvl)                                         \
    inline void fn(std::string_view target, std::string_view message, Fields fields = {}, \
                   std::source_location location = std::source_location::current()) {     \
        detail::emit(lvl, nullptr, target, message, fields, location);                    \
    }                                                                                     \
    inline void fn(const Span& span, std::string_view target, std::string_view message,   \
                   Fields fields = {},                                                    \
                   std::source_location location = std::source_location::current()) {     \
        detail::emit(lvl, &span, target, message, fields, location);                      \
    }

ZQ_OBSERVABILITY_LEVEL_FUNCTIONS(trace, Level::trace)
ZQ_OBSERVABILITY_LEVEL_FUNCTIONS(debug, Level::debug)
ZQ_OBSERVABILITY_LEVEL_FUNCTIONS(info, Level::info)
ZQ_OBSERVABILITY_LEVEL_FUNCTIONS(warn, Level::warn)
ZQ_OBSERVABILITY_LEVEL_FUNCTIONS(error, Level::error)
#undef ZQ_OBSERVABILITY_LEVEL_FUNCTIONS

}  // namespace log

}  // namespace zq_observability
