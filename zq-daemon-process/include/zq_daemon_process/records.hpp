#pragma once
// Readers of the records the daemon leaves in the shell's application data folder: the process
// record ".daemon-pid", the connection records "daemon.conn" and "daemon-startup.conn", and the
// handover record ".dezuvov-handover.json". The shell only reads them; they belong to the daemon.
// Every call reads the file again, so a daemon that replaced a record is seen at once.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <zq/result.hpp>

#include "zq_daemon_process/chained_error.hpp"

namespace zq_daemon_process {

enum class DaemonMode : std::uint8_t { Standalone = 0, InProcess = 1 };
enum class DaemonSpawnOrigin : std::uint8_t { Gui = 0, Cli = 1, Unknown = 2 };

struct DaemonPidMetadata {
    std::uint32_t pid = 0;
    DaemonMode mode = DaemonMode::Standalone;
    std::uint64_t started_at_ms = 0;
    DaemonSpawnOrigin spawned_by = DaemonSpawnOrigin::Unknown;
    std::string package_version;
    friend bool operator==(const DaemonPidMetadata&, const DaemonPidMetadata&) = default;
};

struct DaemonConnFile {
    std::uint32_t format = 1;
    std::string host;
    std::uint16_t port = 0;
    std::string token;
    std::uint32_t pid = 0;
    std::uint64_t started_at_ms = 0;
};

struct HandoverRecord {
    std::string target_mode;
    std::uint64_t generation = 0;
};

inline constexpr const char* kPidFileName = ".daemon-pid";
inline constexpr const char* kConnFileName = "daemon.conn";
inline constexpr const char* kStartupConnFileName = "daemon-startup.conn";
inline constexpr const char* kHandoverFileName = ".dezuvov-handover.json";

// Where the application data folder comes from: the shell's resolver unless a test installs its own
// (an empty resolver restores the shell's).
using DataRootResolver = std::function<std::optional<std::filesystem::path>()>;
void set_data_root_resolver(DataRootResolver resolver);
std::optional<std::filesystem::path> resolve_data_root();

// The data folder, or "the system data-local directory is unavailable".
zq::Result<std::filesystem::path, ChainedError> require_data_local_dir();

// The process record; none when no record exists. The record's path is resolved once per process.
zq::Result<std::optional<DaemonPidMetadata>, ChainedError> read_pid_metadata();
// The same reader on a given path (no caching).
zq::Result<std::optional<DaemonPidMetadata>, ChainedError> read_pid_metadata_at(
    const std::filesystem::path& path);

zq::Result<std::optional<DaemonConnFile>, ChainedError> read_daemon_conn();
zq::Result<std::filesystem::path, ChainedError> daemon_startup_conn_path();
zq::Result<std::optional<DaemonConnFile>, ChainedError> read_conn_file(
    const std::filesystem::path& path);

// Never fails: a missing record is silent, an unreadable or corrupt one is logged and ignored.
std::optional<HandoverRecord> read_handover_record(const std::filesystem::path& data_dir);

const char* to_string(DaemonMode mode);
const char* to_string(DaemonSpawnOrigin origin);

namespace testing {
// Forgets the cached process-record path so a test can point the resolver elsewhere.
void reset_pid_path_cache();
}  // namespace testing

}  // namespace zq_daemon_process
