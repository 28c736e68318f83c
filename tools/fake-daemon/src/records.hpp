#pragma once
// The files the daemon leaves in the shell's app-data folder, written the way the daemon does.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fake_daemon {

class State;

enum class PidForm { Json, Legacy, None };

struct RecordOptions {
    std::filesystem::path data_dir;
    PidForm pid_form = PidForm::Json;
    // The JSON process record's "mode": "standalone", or "in_process" for a daemon hosted inside
    // another program, which a quitting shell must never signal.
    std::string pid_mode = "standalone";
    bool write_conn = true;
    bool write_startup_conn = true;
    bool keep_on_exit = false;
    std::optional<std::string> handover_mode;
    std::uint64_t handover_generation = 1;
    // The records without a token (.daemon-pid, the handover record); owner-only as the local
    // daemon of a desktop, whose folder is the user's alone.
    mode_t open_record_mode = 0644;
};

// Written the way a careful daemon writes: a private temporary file beside the record, flushed,
// renamed over the old one, the folder flushed. Throws std::runtime_error naming the path.
void write_atomically(const std::filesystem::path& path, const std::string& content, mode_t mode);

// $XDG_DATA_HOME (or ~/.local/share) joined with the app id and its optional ZQ_PROFILE suffix.
std::optional<std::filesystem::path> default_data_dir();

// Throws std::runtime_error with the path when a file cannot be written.
void write_records(const RecordOptions& options, const State& state);
// Test runs only: when ZQ_TEST_RUN_DIR is set, appends a secret this daemon handed out (its bearer
// token, a session token) to "<run dir>/secrets/dezuvov-<pid>.txt", so the run can check afterwards
// that none of them reached a log file or a report.
void note_secret(std::string_view secret);
// Removes the records this process wrote, leaving files another daemon has since replaced.
void remove_records(const RecordOptions& options, const State& state);

}  // namespace fake_daemon
