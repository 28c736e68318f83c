#pragma once
// The operating-system side of the daemon's lifecycle on POSIX: finding the `dezuvov` executable,
// starting it detached, telling whether a recorded pid is (still) the daemon, and stopping it.
// All calls are short and blocking; none keeps state.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <zq/result.hpp>

#include "zq_daemon_process/chained_error.hpp"

namespace zq_daemon_process {

inline constexpr const char* kDaemonExecutable = "dezuvov";

struct SpawnError {
    enum class Kind { ResolveBinary, Spawn };
    Kind kind;
    ChainedError error;  // its message is the context; the system error is its cause

    // "failed to resolve `dezuvov` binary for spawn: …" / "failed to spawn daemon process: …"
    std::string display() const;
};

// Inputs of the executable search, taken from the running process unless a test overrides them.
struct BinarySearch {
    std::optional<std::filesystem::path> self_exe;  // none: /proc/self/exe
    std::optional<std::string> path_env;            // none: $PATH
    std::optional<std::string> home;                // none: $HOME
};

// The executable beside the shell wins; otherwise the absolute (and "~"-prefixed) PATH entries are
// searched in order. Relative PATH entries are skipped: they would run whatever sits in the current
// folder.
zq::Result<std::filesystem::path, ChainedError> resolve_daemon_binary(
    const BinarySearch& search = {});

// Starts the daemon detached: its own session, stdio on /dev/null, no inherited descriptors, no
// zombie left behind. `ZQ_DAEMON_SPAWN_ORIGIN=gui`, and `ZQ_DAEMON_RUN_MODE` from a pending
// handover record in `data_dir` (or the application data folder). Returns once the executable has
// been started; a failing exec is reported as a Spawn error.
zq::Status<SpawnError> spawn_daemon(std::optional<std::filesystem::path> data_dir = std::nullopt,
                                    const BinarySearch& search = {});

// True while a process with this pid exists and has not ended (a zombie counts as ended).
bool is_process_alive(std::uint32_t pid);

// True when a recorded daemon pid still names a running daemon: alive, and where its executable can
// be read, an executable named `dezuvov`. A pid the system reused for another program counts as not
// running, so it is never signalled.
bool is_daemon_process_alive(std::uint32_t pid);

// The one stop function for a recorded daemon pid: sends SIGTERM once. Refuses pid 0, pids that do
// not fit a pid_t, and our own pid; a pid that no longer names the daemon is "no such process".
zq::Status<std::string> terminate_process(std::uint32_t pid);
// The same for a daemon that ignored SIGTERM: SIGKILL, with the same refusals.
zq::Status<std::string> kill_process(std::uint32_t pid);

}  // namespace zq_daemon_process
