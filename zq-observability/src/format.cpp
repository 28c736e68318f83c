#include "zq_observability/format.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "span_data.hpp"
#include "value_text.hpp"

namespace zq_observability {

namespace {

using namespace std::chrono;

struct Civil {
    int year;
    unsigned month, day, hour, minute, second, millis;
};

Civil to_civil(TimePoint time) {
    auto ms = floor<milliseconds>(time);
    auto day = floor<days>(ms);
    year_month_day ymd{day};
    hh_mm_ss hms{ms - day};
    return Civil{static_cast<int>(ymd.year()),
                 static_cast<unsigned>(ymd.month()),
                 static_cast<unsigned>(ymd.day()),
                 static_cast<unsigned>(hms.hours().count()),
                 static_cast<unsigned>(hms.minutes().count()),
                 static_cast<unsigned>(hms.seconds().count()),
                 static_cast<unsigned>(hms.subseconds().count())};
}

void append_digits(unsigned value, int width, char*& p) {
    for (int i = width - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    p += width;
}

void append_stamp(TimePoint time, char date_time_separator, bool zone, std::string& out) {
    auto c = to_civil(time);
    char buf[32];
    char* p = buf;
    append_digits(static_cast<unsigned>(c.year), 4, p);
    *p++ = '-';
    append_digits(c.month, 2, p);
    *p++ = '-';
    append_digits(c.day, 2, p);
    *p++ = date_time_separator;
    append_digits(c.hour, 2, p);
    *p++ = ':';
    append_digits(c.minute, 2, p);
    *p++ = ':';
    append_digits(c.second, 2, p);
    *p++ = '.';
    append_digits(c.millis, 3, p);
    if (zone) *p++ = 'Z';
    out.append(buf, static_cast<size_t>(p - buf));
}

// One name/value pair kept as offsets into a per-thread arena, so a line needs no allocation once
// the buffers have grown.
struct Entry {
    std::uint32_t name_begin, name_end, value_begin, value_end;
};

struct Scratch {
    std::string arena;
    std::vector<Entry> event;
    std::vector<Entry> span;
    std::vector<const detail::SpanData*> chain;
};

Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

std::string_view name_of(const Scratch& s, const Entry& e) {
    return std::string_view(s.arena).substr(e.name_begin, e.name_end - e.name_begin);
}
std::string_view value_of(const Scratch& s, const Entry& e) {
    return std::string_view(s.arena).substr(e.value_begin, e.value_end - e.value_begin);
}

template <class Render>
void push_entry(Scratch& s, std::vector<Entry>& list, std::string_view name, Render&& render) {
    Entry e{};
    e.name_begin = static_cast<std::uint32_t>(s.arena.size());
    s.arena += name;
    e.name_end = e.value_begin = static_cast<std::uint32_t>(s.arena.size());
    render(s.arena);
    e.value_end = static_cast<std::uint32_t>(s.arena.size());
    list.push_back(e);
}

// Sorts by name and keeps, for each name, the entry pushed last.
void sort_keep_last(const Scratch& s, std::vector<Entry>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [&](const Entry& a, const Entry& b) { return name_of(s, a) < name_of(s, b); });
    size_t out = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i + 1 < list.size() && name_of(s, list[i]) == name_of(s, list[i + 1])) continue;
        list[out++] = list[i];
    }
    list.resize(out);
}

void collect_event_fields(Scratch& s, const Event& event) {
    push_entry(s, s.event, "message",
               [&](std::string& out) { detail::append_json_string(event.message, out); });
    for (const auto& field : event.fields) {
        push_entry(s, s.event, field.name,
                   [&](std::string& out) { detail::append_event_value(field.value, out); });
    }
    sort_keep_last(s, s.event);
}

// The span chain from the root down to the event's span.
void collect_chain(Scratch& s, const Event& event) {
    for (auto* d = event.span ? event.span->data() : nullptr; d != nullptr; d = d->parent.get()) {
        s.chain.push_back(d);
    }
    std::reverse(s.chain.begin(), s.chain.end());
}

void collect_span_fields(Scratch& s) {
    for (const auto* d : s.chain) {
        std::lock_guard lock(d->mutex);
        for (const auto& [name, json] : d->fields) {
            push_entry(s, s.span, name, [&json = json](std::string& out) { out += json; });
        }
    }
    sort_keep_last(s, s.span);
}

bool contains(const Scratch& s, const std::vector<Entry>& list, std::string_view name) {
    auto it =
        std::lower_bound(list.begin(), list.end(), name,
                         [&](const Entry& e, std::string_view n) { return name_of(s, e) < n; });
    return it != list.end() && name_of(s, *it) == name;
}

void reset(Scratch& s) {
    s.arena.clear();
    s.event.clear();
    s.span.clear();
    s.chain.clear();
}

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kDim = "\x1b[2m";
constexpr std::string_view kBold = "\x1b[1m";
constexpr std::string_view kItalic = "\x1b[3m";

std::string_view level_colour(Level level) {
    switch (level) {
        case Level::trace:
            return "\x1b[35m";
        case Level::debug:
            return "\x1b[34m";
        case Level::info:
            return "\x1b[32m";
        case Level::warn:
            return "\x1b[33m";
        case Level::error:
            return "\x1b[31m";
    }
    return "";
}

}  // namespace

std::string_view level_name(Level level) {
    switch (level) {
        case Level::trace:
            return "TRACE";
        case Level::debug:
            return "DEBUG";
        case Level::info:
            return "INFO";
        case Level::warn:
            return "WARN";
        case Level::error:
            return "ERROR";
    }
    return "INFO";
}

void append_rfc3339_millis(TimePoint time, std::string& out) {
    append_stamp(time, 'T', true, out);
}

void append_console_time(TimePoint time, std::string& out) {
    append_stamp(time, ' ', false, out);
}

std::string utc_date(TimePoint time) {
    auto c = to_civil(time);
    char buf[16];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", c.year, c.month, c.day);
    return std::string(buf, static_cast<size_t>(n));
}

void format_json_event(const Event& event, TimePoint now, std::string& out) {
    auto& s = scratch();
    reset(s);
    collect_event_fields(s, event);

    out += R"({"timestamp":")";
    append_rfc3339_millis(now, out);
    out += R"(","level":")";
    out += level_name(event.level);
    out += R"(","target":)";
    detail::append_json_string(event.target, out);

    // The message leaves the event's own fields; it always has its own key.
    auto message = std::find_if(s.event.begin(), s.event.end(),
                                [&](const Entry& e) { return name_of(s, e) == "message"; });
    out += ",\"message\":";
    out += value_of(s, *message);
    s.event.erase(message);

    collect_chain(s, event);
    if (!s.chain.empty()) {
        out += ",\"span\":";
        detail::append_json_string(s.chain.back()->name, out);
        collect_span_fields(s);
        for (const auto& e : s.span) {
            out += ',';
            auto name = name_of(s, e);
            if (!s.event.empty() && contains(s, s.event, name)) {
                std::string prefixed = "parent_";
                prefixed += name;
                detail::append_json_string(prefixed, out);
            } else {
                detail::append_json_string(name, out);
            }
            out += ':';
            out += value_of(s, e);
        }
    }
    for (const auto& e : s.event) {
        out += ',';
        detail::append_json_string(name_of(s, e), out);
        out += ':';
        out += value_of(s, e);
    }
    out += "}\n";
}

void format_console_event(const Event& event, TimePoint now, std::string& out) {
    auto& s = scratch();
    reset(s);

    out += kDim;
    append_console_time(now, out);
    out += kReset;
    out += ' ';
    out += level_colour(event.level);
    auto name = level_name(event.level);
    out.append(5 - name.size(), ' ');
    out += name;
    out += kReset;
    out += ' ';

    collect_chain(s, event);
    for (const auto* d : s.chain) {
        out += kBold;
        out += d->name;
        std::lock_guard lock(d->mutex);
        if (!d->fields.empty()) {
            out += '{';
            out += kReset;
            bool first = true;
            for (const auto& [field, json] : d->fields) {
                if (!first) out += ' ';
                first = false;
                out += field;
                out += '=';
                out += json;
            }
            out += kBold;
            out += '}';
        }
        out += kReset;
        out += kDim;
        out += ':';
        out += kReset;
    }
    if (!s.chain.empty()) out += ' ';

    out += kDim;
    out += event.target;
    out += ": ";
    out += event.location.file_name();
    out += ':';
    out += std::to_string(event.location.line());
    out += ':';
    out += kReset;
    out += ' ';
    out += event.message;
    for (const auto& field : event.fields) {
        out += ' ';
        out += kItalic;
        out += field.name;
        out += kReset;
        out += kDim;
        out += '=';
        out += kReset;
        detail::append_event_value(field.value, out);
    }
    out += '\n';
}

}  // namespace zq_observability
