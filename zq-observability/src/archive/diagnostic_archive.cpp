#include "zq_observability/diagnostic_archive.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <boost/json.hpp>
#include <cerrno>
#include <cstring>
#include <memory>

#include "archive/zip_sources.hpp"
#include "zq_platform/small_file.hpp"

namespace zq_observability::diagnostics {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;
using namespace std::chrono;

ArchiveError io_error(int code) {
    return {std::strerror(code), std::nullopt};
}

UtcTime file_time(const struct timespec& t) {
    return UtcTime(seconds(t.tv_sec) + nanoseconds(t.tv_nsec));
}

// ---- names

std::optional<unsigned> digits(std::string_view text, std::size_t min, std::size_t max) {
    if (text.size() < min || text.size() > max) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

// "%Y-%m-%d" making up the whole text.
std::optional<year_month_day> parse_date(std::string_view text) {
    auto first = text.find('-');
    if (first == std::string_view::npos) return std::nullopt;
    auto second = text.find('-', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    auto y = digits(text.substr(0, first), 4, 4);
    auto m = digits(text.substr(first + 1, second - first - 1), 1, 2);
    auto d = digits(text.substr(second + 1), 1, 2);
    if (!y || !m || !d) return std::nullopt;
    year_month_day date{year(static_cast<int>(*y)), month(*m), day(*d)};
    if (!date.ok()) return std::nullopt;
    return date;
}

struct NameForm {
    std::string_view prefix;
    std::string_view suffix;
};
// Tried in this order; the first that yields a date wins.
constexpr std::array<NameForm, 4> kForms{{{"engine.", ".jsonl"},
                                          {"morvessa-gui.json.", ""},
                                          {"morvessa-daemon.json.", ""},
                                          {"morvessa-cli.json.", ""}}};

// ---- candidates

struct Candidate {
    std::string name;
    fs::path path;
    year_month_day date;
    bool listed = false;  // the listing's metadata could be read
    UtcTime listed_mtime{};
};

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

zq::Result<std::vector<Candidate>, ArchiveError> list_candidates(const fs::path& log_dir) {
    std::vector<Candidate> out;
    struct stat folder {};
    if (::stat(log_dir.c_str(), &folder) != 0) return out;  // no folder: nothing to take
    std::unique_ptr<DIR, DirCloser> dir(::opendir(log_dir.c_str()));
    if (!dir) return zq::fail(ArchiveError{"read log directory", std::strerror(errno)});
    const int dir_fd = ::dirfd(dir.get());
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0) return zq::fail(io_error(errno));
            break;
        }
        std::string_view name(entry->d_name);
        if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) continue;
        auto date = log_file_date(name);
        if (!date) continue;

        struct stat info {};
        const bool listed = ::fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0;
        // Only regular files: a link with a log's name is not followed.
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN) regular = listed && S_ISREG(info.st_mode);
        if (!regular) continue;
        Candidate c{std::string(name), log_dir / std::string(name), *date, listed, {}};
        if (listed) c.listed_mtime = file_time(info.st_mtim);
        out.push_back(std::move(c));
    }
    std::sort(out.begin(), out.end(),
              [](const Candidate& a, const Candidate& b) { return a.name < b.name; });
    return out;
}

// ---- the temporary file beside the destination

class TempFile {
  public:
    static zq::Result<TempFile, ArchiveError> create(const fs::path& folder) {
        std::string pattern = (folder / ".tmpXXXXXX").string();
        int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) return zq::fail(io_error(errno));
        return TempFile(fd, pattern);
    }
    TempFile(TempFile&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)),
          path_(std::move(other.path_)),
          kept_(std::exchange(other.kept_, true)) {}
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!kept_) ::unlink(path_.c_str());
    }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    void keep() { kept_ = true; }

  private:
    TempFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::string path_;
    bool kept_ = false;
};

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

ArchiveError zip_failure(zip_error_t* error) {
    return {zip_error_strerror(error), std::nullopt};
}

struct ZipError {
    ZipError() { zip_error_init(&value); }
    ~ZipError() { zip_error_fini(&value); }
    ZipError(const ZipError&) = delete;
    ZipError& operator=(const ZipError&) = delete;
    zip_error_t value;
};

// Every entry alike: Deflate at level 6, a private regular file, and the format's earliest time
// instead of the log's own.
zq::Status<ArchiveError> add_entry(zip_t* archive, const std::string& name, zip_source_t* source) {
    zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return zq::fail(zip_failure(zip_get_error(archive)));
    }
    auto i = static_cast<zip_uint64_t>(index);
    constexpr zip_uint16_t kDos1980January1 = (0 << 9) | (1 << 5) | 1;
    if (zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, 6) != 0 ||
        zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(S_IFREG | 0600) << 16) != 0 ||
        zip_file_set_dostime(archive, i, 0, kDos1980January1, 0) != 0)
        return zq::fail(zip_failure(zip_get_error(archive)));
    return zq::ok();
}

json::array names(const std::vector<std::string>& list) {
    json::array out;
    for (const auto& n : list) out.emplace_back(n);
    return out;
}

json::object report_json(const DiagnosticArchiveReport& report) {
    return json::object{{"includedFiles", names(report.included_files)},
                        {"unreadableFiles", names(report.unreadable_files)},
                        {"truncatedFiles", names(report.truncated_files)},
                        {"concurrentWritesPossible", report.concurrent_writes_possible}};
}

void pretty(const json::value& v, std::string& out, int depth) {
    auto indent = [&](int d) { out.append(static_cast<std::size_t>(d) * 2, ' '); };
    if (v.is_object()) {
        const auto& o = v.get_object();
        if (o.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        bool first = true;
        for (const auto& member : o) {
            if (!first) out += ",\n";
            first = false;
            indent(depth + 1);
            out += json::serialize(json::string(member.key()));
            out += ": ";
            pretty(member.value(), out, depth + 1);
        }
        out += '\n';
        indent(depth);
        out += '}';
    } else if (v.is_array()) {
        const auto& a = v.get_array();
        if (a.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (i > 0) out += ",\n";
            indent(depth + 1);
            pretty(a[i], out, depth + 1);
        }
        out += '\n';
        indent(depth);
        out += ']';
    } else {
        out += json::serialize(v);
    }
}

// A link in the log folder is not one of our logs; the descriptor's kind is checked below.
int open_read_only(const fs::path& path) {
    return zq_platform::open_for_reading(path, /*follow_links=*/false);
}

}  // namespace

std::optional<year_month_day> log_file_date(std::string_view name) {
    for (const auto& form : kForms) {
        if (name.size() < form.prefix.size() + form.suffix.size()) continue;
        if (!name.starts_with(form.prefix) || !name.ends_with(form.suffix)) continue;
        auto date = parse_date(
            name.substr(form.prefix.size(), name.size() - form.prefix.size() - form.suffix.size()));
        if (date) return date;
    }
    return std::nullopt;
}

bool log_file_in_range(year_month_day file_date, std::optional<UtcTime> last_write,
                       std::optional<UtcTime> since) {
    if (!since) return true;
    if (sys_days(file_date) >= floor<days>(*since)) return true;
    return last_write && *last_write >= *since;
}

std::string rfc3339_utc(UtcTime time) {
    auto day = floor<days>(time);
    year_month_day date(day);
    hh_mm_ss<nanoseconds> clock(time - day);
    char buffer[64];
    int n = std::snprintf(
        buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02lld", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
        static_cast<long long>(clock.seconds().count()));
    std::string out(buffer, static_cast<std::size_t>(n));
    auto nanos = clock.subseconds().count();
    if (nanos != 0) {
        if (nanos % 1'000'000 == 0)
            n = std::snprintf(buffer, sizeof buffer, ".%03lld",
                              static_cast<long long>(nanos / 1'000'000));
        else if (nanos % 1'000 == 0)
            n = std::snprintf(buffer, sizeof buffer, ".%06lld",
                              static_cast<long long>(nanos / 1'000));
        else
            n = std::snprintf(buffer, sizeof buffer, ".%09lld", static_cast<long long>(nanos));
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out + "Z";
}

std::string pretty_json(const json::value& value) {
    std::string out;
    pretty(value, out, 0);
    return out;
}

zq::Result<DiagnosticArchiveReport, ArchiveError> build_diagnostic_archive(
    const fs::path& log_dir, const fs::path& destination, DiagnosticArchiveOptions options) {
    return testing::build_diagnostic_archive(log_dir, destination, std::move(options), {});
}

zq::Result<DiagnosticArchiveReport, ArchiveError> testing::build_diagnostic_archive(
    const fs::path& log_dir, const fs::path& destination, DiagnosticArchiveOptions options,
    const ArchiveHooks& hooks) {
    auto candidates = list_candidates(log_dir);
    if (!candidates) return zq::fail(std::move(candidates).error());
    if (candidates->empty() && options.offline)
        return zq::fail(ArchiveError{std::string(kNoLogsToExport), std::nullopt});

    if (destination.empty() || !destination.has_relative_path())
        return zq::fail(ArchiveError{"missing destination directory", std::nullopt});
    fs::path folder = destination.parent_path();
    if (folder.empty()) folder = ".";

    auto temp = TempFile::create(folder);
    if (!temp) return zq::fail(std::move(temp).error());

    DiagnosticArchiveReport report;
    // Declared before the archive: libzip reads them until the archive is closed or discarded.
    std::vector<std::unique_ptr<detail::LogSource>> logs;
    detail::OutputFile output(temp->fd(), hooks.fail_output_after);
    std::unique_ptr<detail::LateTextSource> manifest;

    ZipError error;
    zip_source_t* sink = output.make_source(&error.value);
    if (!sink) return zq::fail(zip_failure(&error.value));
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open_from_source(sink, ZIP_TRUNCATE, &error.value));
    if (!archive) {
        zip_source_free(sink);
        return zq::fail(zip_failure(&error.value));
    }

    std::size_t in_range = 0;
    for (const auto& c : *candidates) {
        int fd = hooks.open_log ? hooks.open_log(c.path) : open_read_only(c.path);
        struct stat info {};
        bool opened = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
        if (!opened) {
            if (fd >= 0) ::close(fd);
            if (!c.listed) {
                report.unreadable_files.push_back(c.name);
            } else if (log_file_in_range(c.date, c.listed_mtime, options.since)) {
                report.unreadable_files.push_back(c.name);
                ++in_range;
            }
            continue;
        }
        if (!log_file_in_range(c.date, file_time(info.st_mtim), options.since)) {
            ::close(fd);
            continue;
        }
        ++in_range;
        if (hooks.after_open) hooks.after_open(c.name);
        auto* truncated = &report.truncated_files;
        logs.push_back(std::make_unique<detail::LogSource>(
            fd, static_cast<std::uint64_t>(info.st_size),
            [truncated, name = c.name] { truncated->push_back(name); }));
        zip_source_t* source = logs.back()->make_source(&error.value);
        if (!source) return zq::fail(zip_failure(&error.value));
        auto added = add_entry(archive.get(), "logs/" + c.name, source);
        if (!added) return zq::fail(std::move(added).error());
        report.included_files.push_back(c.name);
    }
    if (in_range == 0 && options.offline)
        return zq::fail(ArchiveError{std::string(kNoLogsToExport), std::nullopt});

    // Serialised when libzip reaches it, after every log: the truncations are known by then, and
    // the export time is the time the last log was copied.
    manifest = std::make_unique<detail::LateTextSource>([&report, &options] {
        json::object m;
        m["schemaVersion"] = 1;
        m["mode"] = options.offline ? "offline" : "online";
        m["exportedAt"] = rfc3339_utc(time_point_cast<nanoseconds>(system_clock::now()));
        m["since"] =
            options.since ? json::value(rfc3339_utc(*options.since)) : json::value(nullptr);
        m["enginePreparation"] = options.engine_preparation.value_or(nullptr);
        m["startupStatus"] = options.startup_status.value_or(nullptr);
        m["collection"] = report_json(report);
        return pretty_json(m);
    });
    zip_source_t* manifest_source = manifest->make_source(&error.value);
    if (!manifest_source) return zq::fail(zip_failure(&error.value));
    auto added = add_entry(archive.get(), "manifest.json", manifest_source);
    if (!added) return zq::fail(std::move(added).error());

    if (zip_close(archive.get()) != 0) return zq::fail(zip_failure(zip_get_error(archive.get())));
    (void)archive.release();  // closed: nothing left to discard

    if (::fsync(temp->fd()) != 0) return zq::fail(io_error(errno));
    if (::rename(temp->path().c_str(), destination.c_str()) != 0)
        return zq::fail(ArchiveError{"save log archive", std::strerror(errno)});
    temp->keep();
    // The rename itself survives a crash only once the folder is flushed too.
    if (int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir_fd >= 0) {
        (void)::fsync(dir_fd);
        ::close(dir_fd);
    }
    return report;
}

}  // namespace zq_observability::diagnostics
