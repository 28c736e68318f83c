#pragma once
// The stand-in's state on disk, for when it runs as the one local daemon of a desktop (`make run`)
// rather than inside a test: the clipboard history (entries with their payloads and favourites) in
// one SQLite file in WAL mode, the settings in settings.json in the shell's snake_case form, and
// the rest of what a daemon keeps (setup, encryption, trust, pairing, mobile devices, lifecycle)
// in state.json. Tests leave it off and stay in memory.
//
// Every history change is its own committed transaction, so a process killed at any moment loses
// at most the change it was making. What happens to a store that cannot be used follows SQLite's
// answer: one that is corrupt, not a database or from a newer version is moved aside with a log
// line naming both paths, and the stand-in starts empty; one that another process keeps locked is
// waited for (up to 30 s), and one that cannot be opened as it stands (a side file it cannot open,
// no permission) stops the start with the reason, the store untouched. A row that cannot be read
// is skipped with a log line and left in the file. Payloads (texts, file lists, image data) stay
// in the file, in a table of their own, and are read when a route returns them, so memory does not
// grow with them and a change to an entry does not rewrite its payload. What a removal frees goes
// back to the file system (incremental auto-vacuum), so a cleared history takes little disk.
// settings.json is the shell's too: one the shell's reader would refuse stays where it is,
// untouched, and the run keeps its settings in memory.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "routes.hpp"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_blob;

namespace fake_daemon {

class State;

// Set to "1" by scripts/run.sh: keep state in the data folder and record the X11 clipboard.
inline constexpr const char* kLocalDaemonVariable = "ZQ_FAKE_DAEMON_LOCAL";
bool local_daemon_requested();
// Milliseconds to wait for a history store that another process keeps locked at start (30 s by
// default); only tests set it.
inline constexpr const char* kStoreBusyWindowVariable = "ZQ_FAKE_DAEMON_STORE_BUSY_MS";

class Persistence {
  public:
    // Throws std::runtime_error with the reason when the history store can be neither used nor
    // set aside; the caller stops.
    explicit Persistence(std::filesystem::path dir);
    ~Persistence();
    Persistence(const Persistence&) = delete;
    Persistence& operator=(const Persistence&) = delete;

    // Replaces what the route files seeded with what was kept.
    void load(State& state);
    // Writes the settings and the other kept areas where they changed since the last write.
    void save_areas(State& state);

    // History changes; each one is committed before it returns. The ones answering a bool say
    // whether the records (with their payloads) are kept. A record that holds its payload has it
    // kept apart; one without keeps the payload already stored under its id.
    bool put_top(const json::object& record);
    bool put_bottom(const json::object& record);
    bool update(const json::object& record);
    // A removal is gone from the disk once it returns: its bytes are overwritten in the file, the
    // pages it freed are given back and the write-ahead log is emptied.
    void remove(std::string_view id);
    // Several at once, in one transaction (retention).
    void remove(const std::vector<std::string>& ids);
    void clear();
    bool replace_all(const json::array& entries);
    // The payload kept under an entry's id; nothing when there is none.
    std::optional<std::string> payload(std::string_view id);
    // Hands it to `use` as the store reads it, without a copy of its own; false when there is
    // none.
    bool read_payload(std::string_view id, const std::function<void(std::string_view)>& use);
    // Reads a payload piece by piece (at most 512 KiB each, in order), so that a search or a
    // comparison never holds a 32 MiB one whole: `use` gets each piece with its offset and the
    // payload's size, and answers false to stop. False when there is none.
    using PieceReader =
        std::function<bool(std::string_view piece, std::size_t offset, std::size_t size)>;
    bool read_payload_pieces(std::string_view id, const PieceReader& use);
    // The same, in one pass over the store, for every text and file list kept (pictures are
    // never read) whose entry's id `wanted` answers true for.
    void read_text_payload_pieces(
        const std::function<bool(std::string_view id)>& wanted,
        const std::function<bool(std::string_view id, std::string_view piece, std::size_t offset,
                                 std::size_t size)>& use);

    const std::filesystem::path& history_path() const { return history_path_; }

    // When settings.json holds a device name (`general.device_name`, a non-empty text) and the
    // settings do not name the device yet, takes it into the settings. The shell names the device
    // in that file once it runs, which may be after the stand-in read it.
    bool adopt_device_name(State& state);

  private:
    void open_history();
    bool put(const json::object& record, std::optional<std::int64_t> position);
    bool write(const json::object& record, const char* sql, std::optional<std::int64_t> position);
    bool keep_payload(std::string_view id, std::string_view payload);
    bool read_pieces(std::int64_t row, sqlite3_blob*& blob, const PieceReader& use);
    bool exec(const char* sql);
    void roll_back();
    int move_payloads_apart();
    void give_space_back();
    void forget_deleted();
    void read_position_range();
    bool renumber();
    std::optional<std::int64_t> next_top();
    std::optional<std::int64_t> next_bottom();
    json::array read_entries();
    void load_settings(State& state);
    void save_settings(State& state);
    void refuse_settings(const std::string& why);
    void load_other_areas(State& state);
    void load_relay_tokens(State& state);
    // Whether relay-tokens.json holds the tokens now.
    bool save_relay_tokens(State& state);

    std::filesystem::path dir_;
    std::filesystem::path history_path_;
    std::filesystem::path settings_path_;
    std::filesystem::path areas_path_;
    std::filesystem::path relay_tokens_path_;
    sqlite3* db_ = nullptr;
    // Searches read many payloads one after another; the statement is made once.
    sqlite3_stmt* payload_read_ = nullptr;
    bool payload_reading_ = false;
    std::int64_t top_ = 0;
    std::int64_t bottom_ = 0;
    int schema_version_ = 0;
    // What settings.json held (snake_case) when last read or written: a save writes only the
    // members that changed since, so members another program wrote meanwhile are kept.
    // Absent while settings.json is not ours to write this run.
    std::optional<json::object> settings_baseline_;
    std::string areas_written_;
    std::string relay_tokens_written_;
    // Relay tokens an older run kept in state.json, kept there until relay-tokens.json holds them.
    std::optional<json::value> relay_tokens_to_move_;
    std::string relay_tokens_failure_;
};

}  // namespace fake_daemon
