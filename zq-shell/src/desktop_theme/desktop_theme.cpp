#include "desktop_theme/desktop_theme.hpp"

#include <boost/json.hpp>
#include <cerrno>
#include <limits>
#include <zq_json/document.hpp>
#include <zq_observability/log.hpp>
#include <zq_platform/atomic_write.hpp>
#include <zq_platform/small_file.hpp>

namespace zq_shell::desktop_theme {

namespace fs = std::filesystem;
namespace log = zq_observability::log;
constexpr std::string_view kTarget = "zq_shell::desktop_theme";

namespace {

void warn_unreadable(std::string_view io_kind, const std::string& error) {
    log::warn(kTarget, "Unable to load desktop preferences",
              {{"error_kind", "preference_read_failed"}, {"io_kind", io_kind}, {"error", error}});
}

// The kind of a read failure as the warning names it.
std::string_view io_kind_of(const zq_platform::SmallFileError& error) {
    switch (error.fault) {
        case zq_platform::SmallFileFault::not_regular:
            return error.error.value() == EISDIR ? "IsADirectory" : "InvalidInput";
        case zq_platform::SmallFileFault::too_large:
            return "FileTooLarge";
        case zq_platform::SmallFileFault::missing:
            return "NotFound";
        case zq_platform::SmallFileFault::unreadable:
            break;
    }
    const int code = error.error.value();
    return code == EACCES || code == EPERM ? "PermissionDenied" : "Other";
}

}  // namespace

DesktopThemeSnapshot DesktopThemeState::snapshot() const {
    return DesktopThemeSnapshot{revision, follow_omarchy_theme, omarchy_available, theme,
                                window_corner_radius};
}

bool read_follow_preference(const std::optional<fs::path>& data_dir) {
    if (!data_dir) {
        warn_unreadable("NotFound", "Desktop data directory unavailable");
        return false;
    }
    const auto path = *data_dir / kPreferencesFile;
    auto read = zq_platform::read_small_file(path, zq_platform::kRecordFileLimit);
    if (!read) {
        const auto& error = read.error();
        if (error.fault == zq_platform::SmallFileFault::missing) return false;
        warn_unreadable(io_kind_of(error), path.string() + ": " + error.message());
        return false;
    }
    const std::string& text = *read;

    auto document = zq_json::parse_document(text);
    if (!document) {
        boost::system::error_code parse_error;
        boost::json::parse(text, parse_error);
        warn_unreadable(
            parse_error == boost::json::error::incomplete ? "UnexpectedEof" : "InvalidData",
            document.error());
        return false;
    }
    if (!document->root.is_object()) {
        warn_unreadable("InvalidData", "expected an object");
        return false;
    }
    if (!document->repeated.empty()) {
        warn_unreadable("InvalidData", "duplicate field `" + document->repeated.front() + "`");
        return false;
    }
    const auto* follow = document->root.as_object().if_contains("followOmarchyTheme");
    if (!follow) return false;
    if (!follow->is_bool()) {
        warn_unreadable("InvalidData", "followOmarchyTheme: expected a boolean");
        return false;
    }
    return follow->as_bool();
}

void load_desktop_theme_preference(DesktopThemeState& state,
                                   const std::optional<fs::path>& data_dir) {
    const bool follow = read_follow_preference(data_dir);
    std::lock_guard lock(state.mutex);
    state.follow_omarchy_theme = follow;
}

DesktopThemeSnapshot query_desktop_theme(DesktopThemeState& state) {
    DesktopThemeSnapshot snapshot;
    {
        std::lock_guard lock(state.mutex);
        snapshot = state.snapshot();
    }
    log::debug(kTarget, "Desktop theme queried", {{"available", snapshot.theme.has_value()}});
    return snapshot;
}

zq::Result<DesktopThemeSnapshot, std::string> save_follow_preference(
    DesktopThemeState& state, const std::optional<fs::path>& data_dir, bool enabled) {
    const std::string failed = "Unable to save desktop preferences";
    std::lock_guard lock(state.mutex);
    if (!data_dir) return zq::fail(failed);
    const auto path = *data_dir / kPreferencesFile;
    if (!path.has_parent_path()) return zq::fail(failed);
    boost::json::object document{{"followOmarchyTheme", enabled}};
    if (!zq_platform::write_file_via_unique_temporary(path, boost::json::serialize(document)))
        return zq::fail(failed);
    state.follow_omarchy_theme = enabled;
    if (state.revision < std::numeric_limits<std::uint32_t>::max()) ++state.revision;
    return state.snapshot();
}

}  // namespace zq_shell::desktop_theme
