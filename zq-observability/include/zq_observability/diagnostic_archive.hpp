#pragma once
// The diagnostic log archive: the product's JSON-lines logs of one folder in a ZIP file, with a
// "manifest.json" saying when and how it was made and which logs were not taken whole.
//
// Synchronous file work only (no network, no logging of its own): run it on a blocking thread.
// The logs are read without locking them, so their writers carry on meanwhile.

#include <boost/json/value.hpp>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <zq/result.hpp>

namespace zq_observability::diagnostics {

using UtcTime = std::chrono::sys_time<std::chrono::nanoseconds>;

struct DiagnosticArchiveOptions {
    std::optional<boost::json::value> engine_preparation;  // copied into `enginePreparation`
    std::optional<boost::json::value> startup_status;      // copied into `startupStatus`
    std::optional<UtcTime> since;                          // none: every date
    // "offline" in the manifest, and an archive without any log file in range is an error.
    bool offline = false;
};

struct DiagnosticArchiveReport {
    std::vector<std::string> included_files;    // in archive order
    std::vector<std::string> unreadable_files;  // in range, but could not be opened
    std::vector<std::string> truncated_files;   // included, but shorter than when opened
    bool concurrent_writes_possible = true;     // the logs' writers were not stopped
    friend bool operator==(const DiagnosticArchiveReport&,
                           const DiagnosticArchiveReport&) = default;
};

// A message with an optional cause behind it; `message` alone is what a user is shown.
struct ArchiveError {
    std::string message;
    std::optional<std::string> cause;
    std::string chain() const { return cause ? message + ": " + *cause : message; }
};

inline constexpr std::string_view kNoLogsToExport = "No application logs are available to export";

// Writes the archive of `log_dir` to `destination`, replacing a file there only once the new one
// is complete; on any failure the destination is left as it was and no temporary file remains.
zq::Result<DiagnosticArchiveReport, ArchiveError> build_diagnostic_archive(
    const std::filesystem::path& log_dir, const std::filesystem::path& destination,
    DiagnosticArchiveOptions options);

// The time filter: no `since`, or a file dated on or after the UTC date of `since`, or one last
// written at or after `since`.
bool log_file_in_range(std::chrono::year_month_day file_date, std::optional<UtcTime> last_write,
                       std::optional<UtcTime> since);

// The date in a recognised log file name ("morvessa-gui.json.2025-01-02",
// "engine.2025-01-02.jsonl", …), or none for any other name.
std::optional<std::chrono::year_month_day> log_file_date(std::string_view name);

// RFC 3339 in UTC with "Z", the fraction of a second in 3, 6 or 9 digits, the shortest that is
// exact, none when it is zero: "2025-03-01T08:15:02.123456700Z".
std::string rfc3339_utc(UtcTime time);

// The manifest's JSON layout: two-space indentation, members in their order.
std::string pretty_json(const boost::json::value& value);

namespace testing {

// Seams where a test plays another process: a log that can't be opened, a writer that shortens or
// grows a log after it was opened, a disk that fills up.
struct ArchiveHooks {
    // Instead of opening the log read-only: a descriptor, or -errno.
    std::function<int(const std::filesystem::path&)> open_log;
    // After a log was opened and its size taken, before it is copied.
    std::function<void(const std::string& name)> after_open;
    // Writing the archive fails with ENOSPC once this many bytes were written.
    std::optional<std::uint64_t> fail_output_after;
};

zq::Result<DiagnosticArchiveReport, ArchiveError> build_diagnostic_archive(
    const std::filesystem::path& log_dir, const std::filesystem::path& destination,
    DiagnosticArchiveOptions options, const ArchiveHooks& hooks);

}  // namespace testing

}  // namespace zq_observability::diagnostics
