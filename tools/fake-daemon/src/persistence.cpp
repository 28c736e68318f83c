#include "persistence.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <thread>
#include <zq/utf8.hpp>
#include <zq_desktop/shell_settings/settings_file.hpp>
#include <zq_platform/small_file.hpp>

#include "history.hpp"
#include "log.hpp"
#include "records.hpp"
#include "retention.hpp"
#include "settings_file.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace fs = std::filesystem;
namespace shell_settings = zq_desktop::shell_settings;

namespace {

// 1: payloads inside the entries' records; 2: payloads in a table of their own.
constexpr int kHistorySchema = 2;
constexpr std::int64_t kAreasFormat = 1;

// The areas a daemon keeps besides its history and settings. The passphrase is kept as a salted
// slow hash; relay access tokens are kept apart, in relay-tokens.json.
constexpr std::string_view kRelayTokensArea = "settings.relayTokens";
constexpr std::array<std::string_view, 16> kKeptAreas = {"setup.state",
                                                         "setup.trust",
                                                         "encryption.state",
                                                         "encryption.passphrase",
                                                         "encryption.keyringAvailable",
                                                         "pairedDevices",
                                                         "member.preferences",
                                                         "member.protection",
                                                         "device.me",
                                                         "mobileSync.settings",
                                                         "mobileSync.devices",
                                                         "mobileSync.passwordHashes",
                                                         "lifecycle",
                                                         "settings.customRelays",
                                                         "deviceGroups.revision",
                                                         "deviceGroups.issues"};

// Moves an unreadable store out of the way, so the stand-in can start empty without writing over
// it. Returns false when it could not be moved, in which case the caller must leave it alone.
bool move_aside(const fs::path& path, const std::string& why) {
    auto aside = path;
    aside += ".unreadable-" + std::to_string(now_ms());
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        log_line("cannot read " + path.string() + " (" + why + ") nor move it aside (" +
                 ec.message() + "); it is left as it is and nothing is kept there this run");
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        auto side = path;
        side += suffix;
        auto side_aside = aside;
        side_aside += suffix;
        if (fs::exists(side, ec)) fs::rename(side, side_aside, ec);
    }
    log_line("cannot read " + path.string() + " (" + why + "); moved it to " + aside.string() +
             " and started empty");
    return true;
}

// The most bytes each kept JSON file may hold. settings.json is read at the shell's own limit for
// it, so either reads what the other may write; state.json and relay-tokens.json are kept to the
// same 64 MiB, the most one request may carry. A larger file is refused whole, never cut short, and
// nothing larger is ever written.
constexpr std::uint64_t kSettingsFileLimit = zq_platform::kSettingsFileLimit;
constexpr std::uint64_t kKeptFileLimit = std::uint64_t{64} << 20;

// A kept file whose content cannot be used: not a regular file (a FIFO, a folder, a device behind a
// link), or larger than it may be. It may be set aside; nothing in it is read.
struct UnusableFile : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The text of a kept file that must be read before anything is written over it; nullopt when it
// does not exist (a dangling link counts as absent: the first save creates the file it names).
// Throws UnusableFile for what is not a regular file of at most `limit` bytes, and
// std::runtime_error when it cannot be opened or read (no permission, an I/O error), which must be
// left as it is.
std::optional<std::string> read_kept_file(const fs::path& path, std::uint64_t limit) {
    auto text = zq_platform::read_small_file(path, limit);
    if (text) return std::move(*text);
    switch (text.error().fault) {
        case zq_platform::SmallFileFault::missing:
            return std::nullopt;
        case zq_platform::SmallFileFault::not_regular:
        case zq_platform::SmallFileFault::too_large:
            throw UnusableFile(text.error().message());
        case zq_platform::SmallFileFault::unreadable:
            break;
    }
    throw std::runtime_error(text.error().message());
}

// Whether `text` may be written as a kept file of at most `limit` bytes; says why when not.
bool fits(const std::string& text, std::uint64_t limit, const fs::path& path) {
    if (text.size() <= limit) return true;
    log_line("cannot keep " + path.string() + ": it would take " + std::to_string(text.size()) +
             " bytes, more than the " + std::to_string(limit) +
             " it may hold; the file is left as it was");
    return false;
}

// Where a write to `path` goes: a symbolic link (a chain of them, dangling or not) stays a link,
// and the file it names is written, never the link replaced by a file of its own.
fs::path write_target(const fs::path& path) {
    fs::path current = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (fs::symlink_status(current, ec).type() != fs::file_type::symlink) return current;
        auto next = fs::read_symlink(current, ec);
        if (ec) throw std::runtime_error(ec.message() + ": " + current.string());
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    throw std::runtime_error("too many levels of symbolic links: " + path.string());
}

}  // namespace

bool local_daemon_requested() {
    const char* value = std::getenv(kLocalDaemonVariable);
    return value && std::string_view(value) == "1";
}

Persistence::Persistence(fs::path dir)
    : dir_(std::move(dir)),
      history_path_(dir_ / "history.sqlite3"),
      settings_path_(dir_ / "settings.json"),
      areas_path_(dir_ / "state.json"),
      relay_tokens_path_(dir_ / "relay-tokens.json") {
    fs::create_directories(dir_);
    open_history();
}

Persistence::~Persistence() {
    sqlite3_finalize(payload_read_);
    if (db_) sqlite3_close(db_);
}

void Persistence::roll_back() {
    // Only a transaction that began is rolled back: a BEGIN that failed leaves none.
    if (db_ && !sqlite3_get_autocommit(db_)) exec("ROLLBACK");
}

bool Persistence::exec(const char* sql) {
    if (!db_) return false;
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    log_line(std::string("history store: ") + (error ? error : "unknown error"));
    sqlite3_free(error);
    return false;
}

namespace {

// What SQLite's answer means for the kept history.
enum class StoreFault {
    None,
    Busy,      // another process holds it: wait, never set it aside
    Damaged,   // corrupt, not a database, written by a newer version: set aside, start empty
    Unusable,  // cannot be opened as it stands (a side file, permissions): stop, touch nothing
};

StoreFault fault_of(int code) {
    switch (code & 0xFF) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return StoreFault::None;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_PROTOCOL:  // a lock race with another process's WAL recovery
            return StoreFault::Busy;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
            return StoreFault::Damaged;
        default:
            return StoreFault::Unusable;
    }
}

struct StoreProblem {
    StoreFault fault = StoreFault::None;
    std::string why;
};

// How long a store that another process keeps locked is waited for before the start gives up.
// Tests shorten it; a user's run always waits the full time.
std::chrono::milliseconds busy_window() {
    if (const char* text = std::getenv(kStoreBusyWindowVariable); text && *text) {
        char* end = nullptr;
        auto ms = std::strtoll(text, &end, 10);
        if (end && *end == '\0' && ms >= 0) return std::chrono::milliseconds(ms);
    }
    return std::chrono::seconds(30);
}

constexpr int kBusyTimeoutMs = 5000;

// Positions are kept far from the ends of the range; a store holding one near them (written
// elsewhere, or damaged) is renumbered before the next entry would pass the end.
constexpr std::int64_t kLastPosition = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kFirstPosition = std::numeric_limits<std::int64_t>::min();

std::string column_text(sqlite3_stmt* statement, int column) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
    auto size = sqlite3_column_bytes(statement, column);
    return bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

}  // namespace

void Persistence::open_history() {
    auto close = [&] {
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
    };
    // Opens and checks the file; on success db_ is open and ready for the schema.
    auto attempt = [&]() -> StoreProblem {
        std::error_code ec;
        auto status = fs::status(history_path_, ec);
        if (!ec && fs::exists(status) && !fs::is_regular_file(status))
            return {StoreFault::Damaged, "not a file"};
        int rc = sqlite3_open_v2(history_path_.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return {fault_of(rc), db_ ? sqlite3_errmsg(db_) : "cannot open"};
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        sqlite3_stmt* statement = nullptr;
        StoreProblem problem;
        auto failed = [&](int code) {
            problem = {fault_of(code), sqlite3_errmsg(db_)};
            if (problem.fault == StoreFault::None) problem.fault = StoreFault::Unusable;
        };
        if ((rc = sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &statement, nullptr)) !=
                SQLITE_OK ||
            (rc = sqlite3_step(statement)) != SQLITE_ROW) {
            failed(rc);
        } else if (sqlite3_column_int(statement, 0) > kHistorySchema) {
            problem = {StoreFault::Damaged, "written by a newer version (schema " +
                                                std::to_string(sqlite3_column_int(statement, 0)) +
                                                ")"};
        } else {
            schema_version_ = sqlite3_column_int(statement, 0);
        }
        sqlite3_finalize(statement);
        if (problem.fault != StoreFault::None) return problem;
        if ((rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &statement, nullptr)) !=
                SQLITE_OK ||
            (rc = sqlite3_step(statement)) != SQLITE_ROW) {
            failed(rc);
        } else {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            if (!text || std::string_view(text) != "ok")
                problem = {StoreFault::Damaged, text ? text : "damaged"};
        }
        sqlite3_finalize(statement);
        if (problem.fault != StoreFault::None) return problem;
        // A new file gives back what a removal frees (see `forget_deleted`); that is chosen before
        // its first table. An older file is compacted once it is open (`give_space_back`).
        bool fresh = false;
        if ((rc = sqlite3_prepare_v2(db_, "PRAGMA page_count", -1, &statement, nullptr)) !=
                SQLITE_OK ||
            (rc = sqlite3_step(statement)) != SQLITE_ROW)
            failed(rc);
        else
            fresh = sqlite3_column_int64(statement, 0) == 0;
        sqlite3_finalize(statement);
        if (problem.fault != StoreFault::None) return problem;
        // WAL: a reader never sees half a change and a killed writer leaves the last commit
        // intact. NORMAL synchronisation keeps every commit across a killed process; only a power
        // cut may lose the last few. The schema is written only into a new file, so a kept
        // history is not written to before it has been read. What is deleted is overwritten with
        // zeros in the pages (secure_delete), so a deleted entry's bytes do not stay readable in
        // the file; see `forget_deleted` for the log.
        std::string setup = fresh ? "PRAGMA auto_vacuum=INCREMENTAL;" : "";
        setup +=
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA secure_delete=ON;"
            "CREATE TABLE IF NOT EXISTS entries ("
            "  id TEXT PRIMARY KEY, position INTEGER NOT NULL, record TEXT NOT NULL);"
            "CREATE INDEX IF NOT EXISTS entries_by_position ON entries(position);";
        char* error = nullptr;
        rc = sqlite3_exec(db_, setup.c_str(), nullptr, nullptr, &error);
        if (rc != SQLITE_OK) {
            problem = {fault_of(sqlite3_extended_errcode(db_)),
                       error ? error : sqlite3_errmsg(db_)};
            if (problem.fault == StoreFault::None) problem.fault = StoreFault::Unusable;
        }
        sqlite3_free(error);
        if (problem.fault == StoreFault::None && schema_version_ < kHistorySchema &&
            (rc = move_payloads_apart()) != SQLITE_OK) {
            problem = {fault_of(rc), sqlite3_errmsg(db_)};
            if (problem.fault == StoreFault::None) problem.fault = StoreFault::Unusable;
        }
        return problem;
    };

    const auto window = busy_window();
    const auto deadline = std::chrono::steady_clock::now() + window;
    bool told_busy = false;
    bool moved = false;
    for (;;) {
        auto problem = attempt();
        if (problem.fault == StoreFault::None) break;
        close();
        switch (problem.fault) {
            case StoreFault::None:
                break;
            case StoreFault::Busy:
                if (std::chrono::steady_clock::now() >= deadline)
                    throw std::runtime_error(
                        "the history store " + history_path_.string() +
                        " is still locked by another process after " +
                        std::to_string(
                            std::chrono::duration_cast<std::chrono::seconds>(window).count()) +
                        " s (" + problem.why + "); stopped without touching it");
                if (!told_busy)
                    log_line("the history store " + history_path_.string() +
                             " is locked by another process (" + problem.why +
                             "); retrying for up to " +
                             std::to_string(
                                 std::chrono::duration_cast<std::chrono::seconds>(window).count()) +
                             " s");
                told_busy = true;
                // The busy time-out already waited; a short pause before opening it again.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                continue;
            case StoreFault::Unusable:
                throw std::runtime_error("cannot open the history store " + history_path_.string() +
                                         " (" + problem.why + "); stopped without touching it");
            case StoreFault::Damaged:
                if (moved) {
                    log_line("cannot create " + history_path_.string() + ": " + problem.why);
                    return;
                }
                if (!move_aside(history_path_, problem.why)) return;
                moved = true;
                schema_version_ = 0;
                continue;
        }
    }
    if (told_busy) log_line("the history store " + history_path_.string() + " is free again");
    give_space_back();
    read_position_range();
}

// Moves every payload kept inside its record (as a store of schema 1 keeps them) into the payloads
// table, leaving in the record what memory keeps of it, in one transaction that also marks the
// store as of this schema. Rows it cannot read stay as they are (they are skipped when read).
int Persistence::move_payloads_apart() {
    auto fail = [&](int code) {
        roll_back();
        return code == SQLITE_OK ? SQLITE_ERROR : code;
    };
    if (sqlite3_exec(
            db_,
            "BEGIN IMMEDIATE;"
            "CREATE TABLE IF NOT EXISTS payloads (id TEXT PRIMARY KEY, data TEXT NOT NULL);",
            nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(sqlite3_extended_errcode(db_));
    // The rows first, so no row is changed under a running read of the table.
    std::vector<std::int64_t> rows;
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(
        db_,
        "SELECT rowid FROM entries WHERE typeof(id) = 'text' AND json_valid(record) AND "
        "  json_type(record, CASE WHEN json_extract(record, '$.kind') = 'image' "
        "    THEN '$.imageData' ELSE '$.text' END) = 'text'",
        -1, &statement, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        rows.push_back(sqlite3_column_int64(statement, 0));
        rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE && rc != SQLITE_OK) return fail(rc);

    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* keep = nullptr;
    sqlite3_stmt* slim = nullptr;
    auto finish = [&](int code) {
        sqlite3_finalize(read);
        sqlite3_finalize(keep);
        sqlite3_finalize(slim);
        return code;
    };
    if ((rc = sqlite3_prepare_v2(
             db_,
             "SELECT id, json_extract(record, '$.kind'), CASE WHEN json_extract(record, '$.kind') "
             "  = 'image' THEN json_extract(record, '$.imageData') ELSE "
             "  json_extract(record, '$.text') END FROM entries WHERE rowid = ?1",
             -1, &read, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO payloads (id, data) VALUES (?1, ?2)",
                                 -1, &keep, nullptr)) != SQLITE_OK ||
        // The record keeps no payload, and what it says of links it says by today's rule.
        // A picture's size the record gave stands.
        (rc = sqlite3_prepare_v2(
             db_,
             "UPDATE entries SET record = json_patch(CASE WHEN json_extract(record, '$.kind') = "
             "  'image' THEN json_patch(json_object('sizeBytes', ?3), json_remove(record, "
             "  '$.imageData')) ELSE json_remove(record, '$.text') END, ?2) WHERE rowid = ?1",
             -1, &slim, nullptr)) != SQLITE_OK)
        return fail(finish(rc));
    for (auto row : rows) {
        sqlite3_bind_int64(read, 1, row);
        if ((rc = sqlite3_step(read)) != SQLITE_ROW) return fail(finish(rc));
        const auto kind = column_text(read, 1);
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(read, 2));
        const std::string_view payload(bytes ? bytes : "",
                                       static_cast<std::size_t>(sqlite3_column_bytes(read, 2)));
        auto facts = payload_facts(kind, payload);
        const auto* size = facts.if_contains("sizeBytes");
        const auto picture_size = size ? size->to_number<std::int64_t>() : 0;
        facts.erase("sizeBytes");
        if (kind != "image") {
            auto links = zq::is_valid_utf8(payload)
                             ? judged_links(kind, payload)
                             : judged_links(kind, zq::to_valid_utf8(std::string(payload)));
            for (auto& [key, value] : links) facts[key] = std::move(value);
        }
        sqlite3_bind_text(keep, 1, reinterpret_cast<const char*>(sqlite3_column_text(read, 0)),
                          sqlite3_column_bytes(read, 0), SQLITE_TRANSIENT);
        sqlite3_bind_text(keep, 2, payload.data(), static_cast<int>(payload.size()), SQLITE_STATIC);
        if ((rc = sqlite3_step(keep)) != SQLITE_DONE) return fail(finish(rc));
        const auto patch = json::serialize(facts);
        sqlite3_bind_int64(slim, 1, row);
        sqlite3_bind_text(slim, 2, patch.data(), static_cast<int>(patch.size()), SQLITE_STATIC);
        sqlite3_bind_int64(slim, 3, picture_size);
        if ((rc = sqlite3_step(slim)) != SQLITE_DONE) return fail(finish(rc));
        for (auto* done : {read, keep, slim}) {
            sqlite3_reset(done);
            sqlite3_clear_bindings(done);
        }
    }
    finish(SQLITE_OK);
    const auto version = "PRAGMA user_version=" + std::to_string(kHistorySchema) + "; COMMIT;";
    if (sqlite3_exec(db_, version.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(sqlite3_extended_errcode(db_));
    if (!rows.empty())
        log_line(zq_observability::Level::info, "history store: kept the payloads of " +
                                                    std::to_string(rows.size()) +
                                                    " entries apart from their records");
    schema_version_ = kHistorySchema;
    return SQLITE_OK;
}

// A store made before removals gave their pages back is compacted once, which also drops what
// deletions of that time left in its free pages. Its copy is made in memory, never in a
// temporary file outside the data folder. Should that fail, the store works as it is and is
// compacted at a later start.
void Persistence::give_space_back() {
    if (!db_) return;
    sqlite3_stmt* statement = nullptr;
    int mode = -1;
    if (sqlite3_prepare_v2(db_, "PRAGMA auto_vacuum", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        mode = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    constexpr int kIncremental = 2;
    if (mode == kIncremental || mode < 0) return;
    if (exec("PRAGMA auto_vacuum=INCREMENTAL; PRAGMA temp_store=MEMORY; VACUUM;"))
        log_line(zq_observability::Level::info,
                 "history store: compacted " + history_path_.string() +
                     " once, so that what is deleted from now on goes back to the file system");
    exec("PRAGMA temp_store=DEFAULT");
    forget_deleted();
}

void Persistence::read_position_range() {
    // Rows whose position is not a number are not shown and do not count.
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_,
                           "SELECT min(position), max(position) FROM entries "
                           "WHERE typeof(position) = 'integer'",
                           -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        bottom_ = sqlite3_column_int64(statement, 0);
        top_ = sqlite3_column_int64(statement, 1);
    }
    sqlite3_finalize(statement);
}

// Gives every row a small position in the same order (ties by insertion), so the next entry on
// top or at the bottom cannot pass the end of the range.
bool Persistence::renumber() {
    if (!exec(
            "BEGIN IMMEDIATE;"
            "CREATE TEMP TABLE renumbered (r INTEGER PRIMARY KEY, n INTEGER NOT NULL);"
            "INSERT INTO temp.renumbered (r, n) SELECT rowid, row_number() OVER "
            "  (ORDER BY position, rowid) FROM entries WHERE typeof(position) = 'integer';"
            "UPDATE entries SET position = (SELECT n FROM temp.renumbered WHERE r = entries.rowid) "
            "  WHERE typeof(position) = 'integer';"
            "DROP TABLE temp.renumbered;"
            "COMMIT;")) {
        exec("ROLLBACK; DROP TABLE IF EXISTS temp.renumbered;");
        return false;
    }
    log_line(
        "history store: renumbered the entries' positions, which had reached the end of "
        "their range");
    read_position_range();
    return true;
}

std::optional<std::int64_t> Persistence::next_top() {
    if (top_ == kLastPosition && !renumber()) return std::nullopt;
    return ++top_;
}

std::optional<std::int64_t> Persistence::next_bottom() {
    if (bottom_ == kFirstPosition && !renumber()) return std::nullopt;
    return --bottom_;
}

json::array Persistence::read_entries() {
    json::array entries;
    sqlite3_stmt* statement = nullptr;
    // The payloads stay in their table (see `payload`); lists and search need none.
    if (sqlite3_prepare_v2(db_,
                           "SELECT rowid, id, typeof(position), record, "
                           "  EXISTS (SELECT 1 FROM payloads WHERE payloads.id = entries.id) "
                           "FROM entries ORDER BY position DESC, rowid DESC",
                           -1, &statement, nullptr) != SQLITE_OK) {
        log_line(std::string("history store: cannot read the entries: ") + sqlite3_errmsg(db_));
        return entries;
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto rowid = sqlite3_column_int64(statement, 0);
        std::optional<std::string> id;
        if (sqlite3_column_type(statement, 1) == SQLITE_TEXT) id = column_text(statement, 1);
        auto skip = [&](const std::string& why) {
            log_line("history store: skipped " +
                     (id ? "entry " + zq::to_valid_utf8(*id) : std::string("a row without an id")) +
                     " (row " + std::to_string(rowid) + "): " + why +
                     "; it stays in the file as it is");
        };
        if (!id || id->empty()) {
            skip("its id is missing");
            continue;
        }
        if (!zq::is_valid_utf8(*id)) {
            skip("its id is not UTF-8 text");
            continue;
        }
        if (std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(statement, 2))) !=
            "integer") {
            skip("its position is not a number");
            continue;
        }
        auto decoded = decode_stored_entry(*id, column_text(statement, 3),
                                           sqlite3_column_int(statement, 4) != 0);
        if (!decoded.record) {
            skip(decoded.fault);
            continue;
        }
        if (decoded.repaired)
            log_line("history store: entry " + *id +
                     " held text that was not UTF-8; it is served with U+FFFD in place of the "
                     "invalid bytes");
        entries.push_back(std::move(*decoded.record));
    }
    if (rc != SQLITE_DONE)
        log_line(std::string("history store: stopped reading the entries: ") + sqlite3_errmsg(db_));
    sqlite3_finalize(statement);
    return entries;
}

void Persistence::load(State& state) {
    if (db_) state.area("clipboard.entries") = read_entries();
    load_settings(state);
    load_other_areas(state);
    // The device's name lives in the settings alone (an older run kept a second one here).
    if (auto* me = state.area("device.me").if_object()) me->erase("deviceName");
}

bool Persistence::read_payload(std::string_view id,
                               const std::function<void(std::string_view)>& use) {
    if (!db_) return false;
    constexpr const char* kRead = "SELECT data FROM payloads WHERE id = ?1";
    // A read inside another one's `use` gets a statement of its own.
    const bool nested = payload_reading_;
    sqlite3_stmt* statement = nested ? nullptr : payload_read_;
    if (!statement && sqlite3_prepare_v2(db_, kRead, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    if (!nested) {
        payload_read_ = statement;
        payload_reading_ = true;
    }
    // Reset as soon as it is read, also when `use` throws: until then the statement holds the
    // payload's bytes and a read of the store.
    struct Done {
        Persistence& self;
        sqlite3_stmt* statement;
        bool nested;
        ~Done() {
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
            if (nested)
                sqlite3_finalize(statement);
            else
                self.payload_reading_ = false;
        }
    } done{*this, statement, nested};
    bool found = false;
    sqlite3_bind_text(statement, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
    if (sqlite3_step(statement) == SQLITE_ROW) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, 0));
        found = true;
        use(std::string_view(bytes ? bytes : "", size));
    }
    return found;
}

bool Persistence::read_pieces(std::int64_t row, sqlite3_blob*& blob, const PieceReader& use) {
    constexpr std::size_t kPiece = std::size_t{512} * 1024;
    const int rc = blob ? sqlite3_blob_reopen(blob, row)
                        : sqlite3_blob_open(db_, "main", "payloads", "data", row, 0, &blob);
    if (rc != SQLITE_OK) {
        log_line(std::string("history store: cannot read an entry's content: ") +
                 sqlite3_errmsg(db_));
        sqlite3_blob_close(blob);
        blob = nullptr;
        return false;
    }
    const auto size = static_cast<std::size_t>(sqlite3_blob_bytes(blob));
    std::string piece(std::min(kPiece, size), '\0');
    std::size_t offset = 0;
    do {
        const auto length = std::min(kPiece, size - offset);
        if (sqlite3_blob_read(blob, piece.data(), static_cast<int>(length),
                              static_cast<int>(offset)) != SQLITE_OK)
            return false;
        if (!use(std::string_view(piece.data(), length), offset, size)) break;
        offset += length;
    } while (offset < size);
    return true;
}

bool Persistence::read_payload_pieces(std::string_view id, const PieceReader& use) {
    if (!db_) return false;
    std::optional<std::int64_t> row;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT rowid FROM payloads WHERE id = ?1", -1, &statement,
                           nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
        if (sqlite3_step(statement) == SQLITE_ROW) row = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    if (!row) return false;
    sqlite3_blob* blob = nullptr;
    const bool read = read_pieces(*row, blob, use);
    sqlite3_blob_close(blob);
    return read;
}

void Persistence::read_text_payload_pieces(
    const std::function<bool(std::string_view id)>& wanted,
    const std::function<bool(std::string_view id, std::string_view piece, std::size_t offset,
                             std::size_t size)>& use) {
    if (!db_) return;
    sqlite3_stmt* prepared = nullptr;
    const int made = sqlite3_prepare_v2(db_,
                                        "SELECT payloads.id, payloads.rowid FROM entries JOIN "
                                        "  payloads ON payloads.id = entries.id WHERE "
                                        "  json_valid(entries.record) AND "
                                        "  json_extract(entries.record, '$.kind') <> 'image'",
                                        -1, &prepared, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(prepared,
                                                                          sqlite3_finalize);
    if (made != SQLITE_OK) {
        log_line(std::string("history store: cannot read the entries' texts: ") +
                 sqlite3_errmsg(db_));
        return;
    }
    struct Blob {
        sqlite3_blob* handle = nullptr;
        ~Blob() { sqlite3_blob_close(handle); }
    } blob;
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement.get(), 0));
        const std::string id(bytes ? bytes : "",
                             static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 0)));
        if (!wanted(id)) continue;
        read_pieces(sqlite3_column_int64(statement.get(), 1), blob.handle,
                    [&](std::string_view piece, std::size_t offset, std::size_t size) {
                        return use(id, piece, offset, size);
                    });
    }
    if (rc != SQLITE_DONE)
        log_line(std::string("history store: stopped reading the entries' texts: ") +
                 sqlite3_errmsg(db_));
}

std::optional<std::string> Persistence::payload(std::string_view id) {
    std::optional<std::string> out;
    read_payload(id, [&](std::string_view bytes) { out.emplace(bytes); });
    return out;
}

namespace {

// The record as the entries table keeps it: without its payload.
std::string record_text(const json::object& record) {
    const auto* payload = held_payload(record);
    if (!payload) return json::serialize(record);
    const auto member = payload_member(record);
    json::object slim;
    slim.reserve(record.size());
    for (const auto& [key, value] : record)
        if (key != member) slim.emplace(key, value);
    return json::serialize(slim);
}

}  // namespace

bool Persistence::keep_payload(std::string_view id, std::string_view payload) {
    sqlite3_stmt* statement = nullptr;
    bool kept = false;
    if (sqlite3_prepare_v2(db_,
                           "INSERT INTO payloads (id, data) VALUES (?1, ?2) "
                           "ON CONFLICT(id) DO UPDATE SET data = excluded.data",
                           -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, payload.data(), static_cast<int>(payload.size()),
                          SQLITE_STATIC);
        kept = sqlite3_step(statement) == SQLITE_DONE;
    }
    if (!kept)
        log_line(std::string("history store: cannot keep an entry's content: ") +
                 sqlite3_errmsg(db_));
    sqlite3_finalize(statement);
    return kept;
}

bool Persistence::write(const json::object& record, const char* sql,
                        std::optional<std::int64_t> position) {
    const auto* id = record.if_contains("id");
    if (!db_ || !id || !id->is_string()) return false;
    const std::string_view key = id->as_string();
    const auto* payload = held_payload(record);
    const auto text = record_text(record);
    // The record and its payload together, or neither (also inside a caller's transaction).
    if (payload && !exec("SAVEPOINT write_entry")) return false;
    sqlite3_stmt* statement = nullptr;
    bool kept = false;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        if (position) sqlite3_bind_int64(statement, 3, *position);
        kept = sqlite3_step(statement) == SQLITE_DONE;
        if (!kept)
            log_line(std::string("history store: cannot keep an entry: ") + sqlite3_errmsg(db_));
        // A change to an entry the store does not keep (its first write failed) keeps nothing
        // either: memory holds on to its payload.
        kept = kept && sqlite3_changes(db_) > 0;
    }
    sqlite3_finalize(statement);
    if (!payload) return kept;
    kept = kept && keep_payload(key, *payload);
    if (!kept) exec("ROLLBACK TO write_entry");
    return exec("RELEASE write_entry") && kept;
}

bool Persistence::put(const json::object& record, std::optional<std::int64_t> position) {
    return position && write(record,
                             "INSERT INTO entries (id, record, position) VALUES (?1, ?2, ?3) "
                             "ON CONFLICT(id) DO UPDATE SET position = ?3, record = ?2",
                             position);
}

bool Persistence::put_top(const json::object& record) {
    return put(record, next_top());
}

bool Persistence::put_bottom(const json::object& record) {
    return put(record, next_bottom());
}

bool Persistence::update(const json::object& record) {
    return write(record, "UPDATE entries SET record = ?2 WHERE id = ?1", std::nullopt);
}

void Persistence::remove(std::string_view id) {
    remove(std::vector<std::string>{std::string(id)});
}

void Persistence::remove(const std::vector<std::string>& ids) {
    if (!db_ || ids.empty()) return;
    if (!exec("BEGIN IMMEDIATE")) return;
    sqlite3_stmt* entries = nullptr;
    sqlite3_stmt* payloads = nullptr;
    bool removed = sqlite3_prepare_v2(db_, "DELETE FROM entries WHERE id = ?1", -1, &entries,
                                      nullptr) == SQLITE_OK &&
                   sqlite3_prepare_v2(db_, "DELETE FROM payloads WHERE id = ?1", -1, &payloads,
                                      nullptr) == SQLITE_OK;
    for (const auto& id : ids) {
        if (!removed) break;
        for (auto* statement : {entries, payloads}) {
            sqlite3_bind_text(statement, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
            removed = removed && sqlite3_step(statement) == SQLITE_DONE;
            sqlite3_reset(statement);
        }
    }
    if (!removed)
        log_line(std::string("history store: cannot delete an entry: ") + sqlite3_errmsg(db_));
    sqlite3_finalize(entries);
    sqlite3_finalize(payloads);
    if (!(removed && exec("COMMIT"))) roll_back();
    forget_deleted();
}

void Persistence::clear() {
    if (!exec("BEGIN IMMEDIATE; DELETE FROM entries; DELETE FROM payloads; COMMIT;")) roll_back();
    forget_deleted();
}

void Persistence::forget_deleted() {
    // What a removal freed is zeros by now (secure_delete); those pages go back to the file
    // system. The log still holds the pages as they were before the delete (and older frames
    // past its current end): copy the zeroed pages into the file and empty the log, so no copy
    // of a deleted entry stays readable on disk, and the file shrinks to what it keeps.
    if (!db_) return;
    exec("PRAGMA incremental_vacuum");
    const int rc =
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK)
        log_line(std::string("history store: deleted entries may stay in ") +
                 history_path_.string() + "-wal until the next checkpoint (" + sqlite3_errmsg(db_) +
                 ")");
}

bool Persistence::replace_all(const json::array& entries) {
    if (!exec("BEGIN IMMEDIATE; DELETE FROM entries;")) {
        roll_back();
        return false;
    }
    top_ = static_cast<std::int64_t>(entries.size());
    bottom_ = top_ + 1;
    bool kept = true;
    for (const auto& entry : entries) {
        // A record without an id cannot be kept (nor changed later); the others still are.
        const auto* id = entry.is_object() ? entry.as_object().if_contains("id") : nullptr;
        if (id && id->is_string()) kept = put(entry.as_object(), --bottom_) && kept;
    }
    // Records held without their payload keep the one stored under their id; the others go.
    kept = kept && exec("DELETE FROM payloads WHERE id NOT IN (SELECT id FROM entries); COMMIT;");
    if (!kept) {
        roll_back();
        read_position_range();
    }
    forget_deleted();
    return kept;
}

void Persistence::refuse_settings(const std::string& why) {
    settings_baseline_.reset();
    log_line("settings: " + settings_path_.string() + " is not used (" + why +
             "); it is left as it is, and settings changes are kept in memory for this run only");
}

void Persistence::load_settings(State& state) {
    auto& settings = state.area("settings");
    if (!settings.is_object()) settings = json::object();
    // The defaults that stand in for a refused file are not the user's choice: they must not
    // remove a history the file may have kept whole.
    auto refused = [&](const std::string& why) {
        refuse_settings(why);
        hold_retention(state);
    };
    // Unlike state.json, a settings.json it cannot read does not stop the start: the shell reads
    // the same file and goes on with its defaults, and so does the daemon, leaving the file alone.
    std::optional<std::string> text;
    try {
        text = read_kept_file(settings_path_, kSettingsFileLimit);
    } catch (const std::exception& e) {
        return refused(e.what());
    }
    if (text) {
        auto file = shell_settings::usable_settings_file(*text, settings.as_object());
        if (!file) return refused(file.error());
        settings = std::move(file->settings);
    }
    // What a later save compares with: only members changed since are written, so a member the
    // shell writes meanwhile (the device name) is not written over with this run's value.
    settings_baseline_ = shell_settings::settings_to_file_names(settings).as_object();
}

void Persistence::save_settings(State& state) {
    if (!settings_baseline_) return;  // the file is not ours to write this run
    const auto& settings = state.area("settings");
    if (!settings.is_object()) return;
    auto now = shell_settings::settings_to_file_names(settings).as_object();
    std::error_code ec;
    if (now == *settings_baseline_ && fs::exists(settings_path_, ec)) return;

    // Start from the file as it is now: the shell writes members of its own (the device name),
    // and the user may have edited it. Members and numbers this save does not change stay as
    // they were written.
    zq_json::Document document{json::object(), {}, {}};
    try {
        if (auto text = read_kept_file(settings_path_, kSettingsFileLimit)) {
            auto file = shell_settings::usable_settings_file(*text, settings.as_object());
            if (!file) return refuse_settings("changed while running: " + file.error());
            document = std::move(file->document);
        }
    } catch (const std::exception& e) {
        return refuse_settings(e.what());
    }
    auto& file = document.root.as_object();
    const auto& before = *settings_baseline_;
    auto changed = [](const json::object& object, std::string_view key, const json::value& value) {
        const auto* old = object.if_contains(key);
        return !old || *old != value;
    };
    auto replace = [&](json::object& object, std::string_view key, const json::value& value,
                       const std::string& pointer) {
        object[key] = value;
        forget_number_text(document.number_text, pointer);
    };
    for (const auto& [section, fields] : now) {
        std::string section_pointer;
        zq_json::append_pointer_token(section_pointer, section);
        const auto* old_section = before.if_contains(section);
        auto* file_section = file.if_contains(section);
        if (!fields.is_object() || section == "keyboard_shortcuts" || !file_section ||
            !file_section->is_object()) {
            // Action ids are data: the map is written whole.
            if (!file_section || changed(before, section, fields))
                replace(file, section, fields, section_pointer);
            continue;
        }
        for (const auto& [field, value] : fields.as_object()) {
            const bool was_changed = !old_section || !old_section->is_object() ||
                                     changed(old_section->as_object(), field, value);
            if (!was_changed && file_section->as_object().contains(field)) continue;
            std::string pointer = section_pointer;
            zq_json::append_pointer_token(pointer, field);
            replace(file_section->as_object(), field, value, pointer);
        }
    }
    try {
        auto text = write_settings_text(document.root, document.number_text);
        if (!fits(text, kSettingsFileLimit, settings_path_)) return;
        write_atomically(write_target(settings_path_), text, 0600);
        settings_baseline_ = std::move(now);
    } catch (const std::exception& e) {
        log_line(std::string("cannot keep the settings: ") + e.what());
    }
}

bool Persistence::adopt_device_name(State& state) {
    std::optional<std::string> text;
    try {
        text = read_kept_file(settings_path_, kSettingsFileLimit);
    } catch (const std::exception&) {
        return false;  // said once at start, when the file was refused for it
    }
    auto name = text ? device_name_in_settings_file(*text) : std::nullopt;
    if (!name) return false;
    auto& settings = state.area("settings");
    if (!settings.is_object()) settings = json::object();
    auto& general = settings.as_object()["general"];
    if (!general.is_object()) general = json::object();
    general.as_object()["deviceName"] = *name;
    // The file holds it already: nothing to write back.
    if (settings_baseline_) {
        auto& kept = (*settings_baseline_)["general"];
        if (!kept.is_object()) kept = json::object();
        kept.as_object()["device_name"] = *name;
    }
    return true;
}

void Persistence::load_other_areas(State& state) {
    load_relay_tokens(state);
    std::optional<std::string> text;
    try {
        text = read_kept_file(areas_path_, kKeptFileLimit);
    } catch (const UnusableFile& e) {
        move_aside(areas_path_, e.what());
        return;
    } catch (const std::exception& e) {
        // As with the history: what it cannot open or read as it stands is left untouched, and
        // the start stops rather than serve (and later write) a state that is not the user's.
        throw std::runtime_error("cannot read " + areas_path_.string() + " (" + e.what() +
                                 "); it is left as it is");
    }
    if (!text) return;
    boost::system::error_code ec;
    auto parsed = json::parse(*text, ec);
    std::string problem = ec ? ec.message() : !parsed.is_object() ? "not a JSON object" : "";
    if (problem.empty()) {
        const auto* format = parsed.as_object().if_contains("format");
        if (!format || !format->is_int64() || format->as_int64() > kAreasFormat)
            problem = "written by a newer version";
    }
    if (!problem.empty()) {
        move_aside(areas_path_, problem);
        return;
    }
    const auto* areas = parsed.as_object().if_contains("areas");
    if (!areas || !areas->is_object()) return;
    bool stale = false;
    for (const auto& [key, value] : areas->as_object()) {
        if (std::ranges::find(kKeptAreas, std::string_view(key)) != kKeptAreas.end()) {
            state.area(key) = value;
        } else if (key == kRelayTokensArea && value.is_object()) {
            // An older run kept them here; they move to their own file with the next save, and
            // stay here until that file holds them.
            auto& tokens = state.area(kRelayTokensArea);
            if (!tokens.is_object()) tokens = json::object();
            for (const auto& [url, token] : value.as_object())
                if (!tokens.as_object().contains(url)) tokens.as_object()[url] = token;
            relay_tokens_to_move_ = value;
            stale = true;
        }
    }
    // A passphrase an older run kept in clear text is rewritten hashed.
    if (const auto& passphrase = state.area("encryption.passphrase"); passphrase.is_string())
        stale = true;
    // The main window of this run has not reported ready yet.
    if (auto& lifecycle = state.area("lifecycle"); lifecycle.is_object())
        lifecycle.as_object()["ready"] = false;
    if (!stale) areas_written_ = json::serialize(*areas);
}

void Persistence::load_relay_tokens(State& state) {
    std::optional<std::string> text;
    try {
        text = read_kept_file(relay_tokens_path_, kKeptFileLimit);
    } catch (const UnusableFile& e) {
        move_aside(relay_tokens_path_, e.what());
        return;
    } catch (const std::exception& e) {
        throw std::runtime_error("cannot read " + relay_tokens_path_.string() + " (" + e.what() +
                                 "); it is left as it is");
    }
    if (!text) return;
    boost::system::error_code ec;
    auto parsed = json::parse(*text, ec);
    const auto* tokens =
        !ec && parsed.is_object() ? parsed.as_object().if_contains("tokens") : nullptr;
    if (!tokens || !tokens->is_object()) {
        move_aside(relay_tokens_path_, ec ? ec.message() : "not the expected JSON object");
        return;
    }
    state.area(kRelayTokensArea) = *tokens;
    relay_tokens_written_ = json::serialize(*tokens);
}

bool Persistence::save_relay_tokens(State& state) {
    auto found = state.data.find(kRelayTokensArea);
    json::value tokens = found != state.data.end() && found->second.is_object()
                             ? found->second
                             : json::value(json::object());
    auto text = json::serialize(tokens);
    if (text == relay_tokens_written_) return true;
    std::error_code ec;
    if (tokens.as_object().empty() && !fs::exists(fs::symlink_status(relay_tokens_path_, ec))) {
        relay_tokens_written_ = std::move(text);
        return true;
    }
    try {
        auto file = json::serialize(json::object{{"format", kAreasFormat}, {"tokens", tokens}});
        if (!fits(file, kKeptFileLimit, relay_tokens_path_)) return false;
        write_atomically(write_target(relay_tokens_path_), file, 0600);
        relay_tokens_written_ = std::move(text);
        relay_tokens_failure_.clear();
        return true;
    } catch (const std::exception& e) {
        // Tried again with every save; said again only when the reason changes.
        if (relay_tokens_failure_ != e.what())
            log_line(std::string("cannot keep the relay access tokens: ") + e.what());
        relay_tokens_failure_ = e.what();
        return false;
    }
}

void Persistence::save_areas(State& state) {
    save_settings(state);
    // Tokens an older run kept in state.json leave it only once relay-tokens.json holds them.
    if (save_relay_tokens(state)) relay_tokens_to_move_.reset();
    // A passphrase set in clear text (a change through the route, a test's seed) is kept, in
    // memory and on disk, only as its salted hash from here on.
    if (auto& passphrase = state.area("encryption.passphrase"); passphrase.is_string())
        passphrase = hash_passphrase(passphrase.as_string());
    json::object areas;
    for (auto key : kKeptAreas)
        if (auto found = state.data.find(key); found != state.data.end())
            areas[key] = found->second;
    if (relay_tokens_to_move_) areas[kRelayTokensArea] = *relay_tokens_to_move_;
    auto text = json::serialize(areas);
    if (text == areas_written_) return;
    // A state.json that could not be read at start was moved aside; one that appeared since is
    // ours to replace.
    try {
        auto file = json::serialize(json::object{{"format", kAreasFormat}, {"areas", areas}});
        if (!fits(file, kKeptFileLimit, areas_path_)) return;
        write_atomically(write_target(areas_path_), file, 0600);
        areas_written_ = std::move(text);
    } catch (const std::exception& e) {
        log_line(std::string("cannot keep the daemon state: ") + e.what());
    }
}

}  // namespace fake_daemon
