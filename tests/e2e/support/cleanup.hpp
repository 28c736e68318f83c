#pragma once
// Whole-program tests stop everything they started, also when they fail or run over their time:
// shells through their full quit (Ctrl-C), daemons through their own process record, never a
// process that is not the built stand-in daemon. They keep their log files for the test run's
// final scan (no token or marker text may appear in them) before their temporary folders go.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zq_e2e {

// The stand-in daemon as built (bin/dezuvov beside the shell).
std::filesystem::path stand_in_daemon();

// True while `pid` exists and has not ended (a zombie has ended).
bool process_alive(pid_t pid);
// The process's executable, without a " (deleted)" suffix; empty when it cannot be read.
std::filesystem::path process_executable(pid_t pid);

// Waits until `pid` has ended; it need not be our child (a detached daemon is init's).
bool wait_until_gone(pid_t pid, std::chrono::milliseconds timeout);

// Stops the daemon named by the process record (".daemon-pid") in `data_root`, but only when that
// process runs the built stand-in daemon, and waits until it has ended (SIGTERM, then SIGKILL
// after `grace`). The pid it stopped, if any.
std::optional<pid_t> stop_recorded_daemon(
    const std::filesystem::path& data_root,
    std::chrono::milliseconds grace = std::chrono::seconds(10));

// Stops every process that runs the built shell or stand-in daemon with HOME set to `home` (a
// daemon that had not written its record yet, a shell a driver started): shells by Ctrl-C,
// daemons by SIGTERM, then SIGKILL after `grace`. The pids it stopped.
std::vector<pid_t> stop_processes_of_home(
    const std::filesystem::path& home, std::chrono::milliseconds grace = std::chrono::seconds(20));

// Everything above for a temporary home, in order: recorded daemons of every profile folder under
// its data home, then anything still running with that HOME.
void stop_everything_of_home(const std::filesystem::path& home);

// The test run's folder (ZQ_TEST_RUN_DIR, set by scripts/test.sh); none outside such a run.
std::optional<std::filesystem::path> test_run_dir();

// Copies the log files under `folder` (the shell's logs, captured outputs, *.log, *.txt) to
// "<run dir>/logs/<label>-<pid>-<n>/" for the run's final scan. Nothing outside a test run.
void keep_logs_for_scan(const std::filesystem::path& folder, const std::string& label);

// The text of a marker from tests/e2e/secret-markers.txt; a test that sends one must never find
// it again in a log line or report. Empty when the name is unknown.
std::string marker(const std::string& name);

// Whole-program tests register what they start, so that a test that runs over its deadline
// (ZQ_E2E_TEST_DEADLINE_SECS, 240 by default: under CTest's) stops them before it ends.
// Moves the running test's deadline to `from_now`; for the test that checks the deadline itself.
void set_test_deadline(std::chrono::seconds from_now);
void track_process(pid_t pid, bool shell_like);
void untrack_process(pid_t pid);
void track_home(const std::filesystem::path& home);
void untrack_home(const std::filesystem::path& home);

}  // namespace zq_e2e
