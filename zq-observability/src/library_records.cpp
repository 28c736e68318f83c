// GTK, WebKitGTK, GIO and libnotify report through GLib's logging rather than ours. Their records
// join the pipeline under "log::<domain>", where every profile's "log" directive keeps only
// warnings and errors (the filter variable can open them up).

#include "library_records.hpp"

#include <glib.h>

#include <cstring>
#include <mutex>
#include <string>

#include "zq_observability/log.hpp"

namespace zq_observability::detail {

namespace {

Level level_of(GLogLevelFlags flags) {
    if (flags & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) return Level::error;
    if (flags & G_LOG_LEVEL_WARNING) return Level::warn;
    if (flags & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) return Level::info;
    return Level::debug;
}

std::string_view field_text(const GLogField& field) {
    if (field.value == nullptr) return {};
    const auto* text = static_cast<const char*>(field.value);
    return field.length < 0 ? std::string_view(text)
                            : std::string_view(text, static_cast<size_t>(field.length));
}

GLogWriterOutput write_record(GLogLevelFlags flags, const GLogField* fields, gsize count,
                              gpointer) {
    std::string_view message;
    std::string_view domain = "glib";
    for (gsize i = 0; i < count; ++i) {
        if (std::strcmp(fields[i].key, "MESSAGE") == 0) message = field_text(fields[i]);
        if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0 && fields[i].value != nullptr)
            domain = field_text(fields[i]);
    }
    thread_local std::string target;
    target.assign("log::");
    target.append(domain);
    log::event(level_of(flags), target, message);
    return G_LOG_WRITER_HANDLED;
}

}  // namespace

void forward_glib_records() {
    static std::once_flag once;
    std::call_once(once, [] { g_log_set_writer_func(write_record, nullptr, nullptr); });
}

}  // namespace zq_observability::detail
