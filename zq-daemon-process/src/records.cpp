#include "zq_daemon_process/records.hpp"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <mutex>

#include "zq_daemon_process/diag.hpp"
#include "zq_daemon_process/strict_json.hpp"
#include "zq_platform/app_dirs.hpp"
#include "zq_platform/small_file.hpp"

namespace zq_daemon_process {
namespace fs = std::filesystem;
namespace {

constexpr const char* kNoDataDir = "the system data-local directory is unavailable";
constexpr const char* kTarget = "zq_daemon_process::handover";

std::optional<fs::path> default_data_root() {
    return zq_platform::resolve_app_data_root();
}

std::mutex& resolver_mutex() {
    static std::mutex m;
    return m;
}
DataRootResolver& resolver_slot() {
    static DataRootResolver r;
    return r;
}

// The cached `.daemon-pid` path (or its failure), computed once per process.
struct PidPathCache {
    std::once_flag once;
    zq::Result<fs::path, std::string> value = zq::fail(std::string());
};
std::mutex& pid_cache_mutex() {
    static std::mutex m;
    return m;
}
std::unique_ptr<PidPathCache>& pid_cache() {
    static std::unique_ptr<PidPathCache> c = std::make_unique<PidPathCache>();
    return c;
}

zq::Result<fs::path, std::string> daemon_pid_path() {
    PidPathCache* cache;
    {
        std::lock_guard lock(pid_cache_mutex());
        cache = pid_cache().get();
    }
    std::call_once(cache->once, [cache] {
        auto root = resolve_data_root();
        if (root) {
            cache->value = *root / kPidFileName;
        } else {
            cache->value =
                zq::fail(std::string("failed to resolve application directories: ") + kNoDataDir);
        }
    });
    return cache->value;
}

bool file_exists(const fs::path& path) {
    std::error_code ec;
    auto st = fs::status(path, ec);
    return !ec && fs::exists(st);
}

// The records are the daemon's few lines of JSON: a FIFO, device or folder in their place, or an
// oversized file, is an unreadable record, never waited on or read without end.
ChainedError read_failure(const zq_platform::SmallFileError& error) {
    return ChainedError(error.message(), ErrorKind::Io, error.error);
}

zq::Result<std::string, ChainedError> read_whole(const fs::path& path) {
    auto text = zq_platform::read_small_file(path, zq_platform::kRecordFileLimit);
    if (!text) return zq::fail(read_failure(text.error()));
    return std::move(text).value();
}

std::string_view trim(std::string_view s) {
    const char* ws = " \t\r\n\f\v";
    auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

zq::Result<DaemonPidMetadata, std::string> parse_pid_json(std::string_view text) {
    auto parsed = strict_json::parse(text);
    if (!parsed) return zq::fail(parsed.error());
    if (!parsed->is_object()) return zq::fail(std::string("expected a JSON object"));
    const auto& obj = parsed->get_object();
    DaemonPidMetadata m;
    auto pid = strict_json::read_unsigned(obj, "pid", UINT32_MAX, "u32");
    if (!pid) return zq::fail(pid.error());
    m.pid = static_cast<std::uint32_t>(*pid);
    auto mode = strict_json::read_string(obj, "mode");
    if (!mode) return zq::fail(mode.error());
    if (*mode == "standalone") {
        m.mode = DaemonMode::Standalone;
    } else if (*mode == "in_process") {
        m.mode = DaemonMode::InProcess;
    } else {
        return zq::fail("unknown variant `" + *mode + "`, expected `standalone` or `in_process`");
    }
    auto started = strict_json::read_unsigned(obj, "startedAtMs", UINT64_MAX, "u64");
    if (!started) return zq::fail(started.error());
    m.started_at_ms = *started;
    auto spawned = strict_json::read_optional_string(obj, "spawnedBy");
    if (!spawned) return zq::fail(spawned.error());
    if (!spawned->has_value() || **spawned == "unknown") {
        m.spawned_by = DaemonSpawnOrigin::Unknown;
    } else if (**spawned == "gui") {
        m.spawned_by = DaemonSpawnOrigin::Gui;
    } else if (**spawned == "cli") {
        m.spawned_by = DaemonSpawnOrigin::Cli;
    } else {
        return zq::fail("unknown variant `" + **spawned +
                        "`, expected one of `gui`, `cli`, `unknown`");
    }
    auto version = strict_json::read_optional_string(obj, "packageVersion");
    if (!version) return zq::fail(version.error());
    m.package_version = version->value_or("");
    return m;
}

// A plain decimal u32, optionally with a leading '+'.
zq::Result<std::uint32_t, std::string> parse_legacy_pid(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return zq::fail(std::string("cannot parse integer from empty string"));
    std::uint32_t value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec == std::errc::result_out_of_range) {
        return zq::fail(std::string("number too large to fit in target type"));
    }
    if (ec != std::errc() || ptr != digits.data() + digits.size()) {
        return zq::fail(std::string("invalid digit found in string"));
    }
    return value;
}

zq::Result<DaemonConnFile, std::string> parse_conn(std::string_view text) {
    auto parsed = strict_json::parse(text);
    if (!parsed) return zq::fail(parsed.error());
    if (!parsed->is_object()) return zq::fail(std::string("expected a JSON object"));
    const auto& obj = parsed->get_object();
    DaemonConnFile c;
    auto format = strict_json::read_unsigned(obj, "format", UINT32_MAX, "u32");
    if (!format) return zq::fail(format.error());
    c.format = static_cast<std::uint32_t>(*format);
    auto host = strict_json::read_string(obj, "host");
    if (!host) return zq::fail(host.error());
    c.host = std::move(*host);
    auto port = strict_json::read_unsigned(obj, "port", UINT16_MAX, "u16");
    if (!port) return zq::fail(port.error());
    c.port = static_cast<std::uint16_t>(*port);
    auto token = strict_json::read_string(obj, "token");
    if (!token) return zq::fail(token.error());
    c.token = std::move(*token);
    auto pid = strict_json::read_unsigned(obj, "pid", UINT32_MAX, "u32");
    if (!pid) return zq::fail(pid.error());
    c.pid = static_cast<std::uint32_t>(*pid);
    auto started = strict_json::read_unsigned(obj, "startedAtMs", UINT64_MAX, "u64");
    if (!started) return zq::fail(started.error());
    c.started_at_ms = *started;
    return c;
}

}  // namespace

void set_data_root_resolver(DataRootResolver resolver) {
    std::lock_guard lock(resolver_mutex());
    resolver_slot() = std::move(resolver);
}

std::optional<fs::path> resolve_data_root() {
    DataRootResolver r;
    {
        std::lock_guard lock(resolver_mutex());
        r = resolver_slot();
    }
    return r ? r() : default_data_root();
}

zq::Result<fs::path, ChainedError> require_data_local_dir() {
    auto root = resolve_data_root();
    if (!root) return zq::fail(ChainedError(kNoDataDir));
    return *root;
}

zq::Result<std::optional<DaemonPidMetadata>, ChainedError> read_pid_metadata() {
    auto path = daemon_pid_path();
    if (!path) return zq::fail(ChainedError(path.error()));
    return read_pid_metadata_at(*path);
}

zq::Result<std::optional<DaemonPidMetadata>, ChainedError> read_pid_metadata_at(
    const fs::path& path) {
    if (!file_exists(path)) return std::optional<DaemonPidMetadata>{};
    auto text = read_whole(path);
    if (!text) {
        return zq::fail(ChainedError::wrap("failed to read daemon pid file " + path.string(),
                                           std::move(text).error()));
    }
    std::string_view trimmed = trim(*text);
    if (trimmed.empty()) return std::optional<DaemonPidMetadata>{};
    if (auto meta = parse_pid_json(trimmed)) return std::optional<DaemonPidMetadata>(*meta);
    auto legacy = parse_legacy_pid(trimmed);
    if (!legacy) {
        return zq::fail(ChainedError::wrap(
            "failed to parse daemon pid file " + path.string() + " as JSON metadata or u32",
            ChainedError(legacy.error())));
    }
    DaemonPidMetadata m;
    m.pid = *legacy;
    return std::optional<DaemonPidMetadata>(m);
}

zq::Result<std::optional<DaemonConnFile>, ChainedError> read_daemon_conn() {
    auto dir = require_data_local_dir();
    if (!dir) return zq::fail(dir.error());
    return read_conn_file(*dir / kConnFileName);
}

zq::Result<fs::path, ChainedError> daemon_startup_conn_path() {
    auto dir = require_data_local_dir();
    if (!dir) return zq::fail(dir.error());
    return *dir / kStartupConnFileName;
}

zq::Result<std::optional<DaemonConnFile>, ChainedError> read_conn_file(const fs::path& path) {
    if (!file_exists(path)) return std::optional<DaemonConnFile>{};
    auto text = read_whole(path);
    if (!text) {
        return zq::fail(ChainedError::wrap(
            "failed to read daemon connection file at " + path.string(), std::move(text).error()));
    }
    auto conn = parse_conn(*text);
    if (!conn) {
        return zq::fail(
            ChainedError::wrap("failed to parse daemon connection file at " + path.string(),
                               ChainedError(conn.error())));
    }
    if (conn->format != 1) {
        return zq::fail(ChainedError("unsupported daemon connection file format " +
                                     std::to_string(conn->format) + " at " + path.string() +
                                     " (expected 1)"));
    }
    return std::optional<DaemonConnFile>(std::move(*conn));
}

std::optional<HandoverRecord> read_handover_record(const fs::path& data_dir) {
    const fs::path path = data_dir / kHandoverFileName;
    auto text = zq_platform::read_small_file(path, zq_platform::kRecordFileLimit);
    if (!text) {
        const auto& error = text.error();
        if (error.fault == zq_platform::SmallFileFault::missing || error.error.value() == ENOTDIR)
            return std::nullopt;
        diag::log(diag::Level::Warn, kTarget, "failed to read handover record; ignoring",
                  {{"path", path.string()}, {"error", error.message()}});
        return std::nullopt;
    }
    auto corrupt = [&](const std::string& error) {
        diag::log(diag::Level::Warn, kTarget,
                  "corrupt handover record; ignoring (will not block spawn)",
                  {{"path", path.string()}, {"error", error}});
        return std::nullopt;
    };
    auto parsed = strict_json::parse(*text);
    if (!parsed) return corrupt(parsed.error());
    if (!parsed->is_object()) return corrupt("expected a JSON object");
    const auto& obj = parsed->get_object();
    auto mode = strict_json::read_string(obj, "target_mode");
    if (!mode) return corrupt(mode.error());
    auto generation = strict_json::read_unsigned(obj, "generation", UINT64_MAX, "u64");
    if (!generation) return corrupt(generation.error());
    return HandoverRecord{std::move(*mode), *generation};
}

const char* to_string(DaemonMode mode) {
    return mode == DaemonMode::InProcess ? "in_process" : "standalone";
}

const char* to_string(DaemonSpawnOrigin origin) {
    switch (origin) {
        case DaemonSpawnOrigin::Gui:
            return "gui";
        case DaemonSpawnOrigin::Cli:
            return "cli";
        case DaemonSpawnOrigin::Unknown:
            return "unknown";
    }
    return "unknown";
}

namespace testing {
void reset_pid_path_cache() {
    std::lock_guard lock(pid_cache_mutex());
    pid_cache() = std::make_unique<PidPathCache>();
}
}  // namespace testing

}  // namespace zq_daemon_process
