#include "persistence.hpp"

#include <sqlite3.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "log.hpp"
#include "records.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace fs = std::filesystem;

namespace {

constexpr int kHistorySchema = 1;
constexpr std::int64_t kSettingsSchema = 1;
constexpr std::int64_t kAreasFormat = 1;

// The areas a daemon keeps besides its history and settings.
constexpr std::array<std::string_view, 17> kKeptAreas = {"setup.state",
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
                                                         "settings.relayTokens",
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

// nullopt: the file does not exist. Throws std::runtime_error when it cannot be read.
std::optional<std::string> read_text(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        if (ec) throw std::runtime_error(ec.message());
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::strerror(errno));
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) throw std::runtime_error("read error");
    return buffer.str();
}

std::string camel_to_snake(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (std::isupper(static_cast<unsigned char>(c))) {
            out.push_back('_');
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string snake_to_camel(std::string_view key) {
    std::string out;
    bool upper = false;
    for (char c : key) {
        if (c == '_') {
            upper = true;
            continue;
        }
        out.push_back(upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
        upper = false;
    }
    return out;
}

// Members whose keys are data (action ids, colour names), not field names.
bool keys_are_data(std::string_view camel_key) {
    return camel_key == "keyboardShortcuts" || camel_key == "themeOverridesLight" ||
           camel_key == "themeOverridesDark";
}

json::value rename_keys(const json::value& value, bool to_snake) {
    if (value.is_array()) {
        json::array out;
        for (const auto& item : value.as_array()) out.push_back(rename_keys(item, to_snake));
        return out;
    }
    if (!value.is_object()) return value;
    json::object out;
    for (const auto& [key, member] : value.as_object()) {
        auto renamed = to_snake ? camel_to_snake(key) : snake_to_camel(key);
        auto camel = to_snake ? std::string(key) : renamed;
        out[renamed] = keys_are_data(camel) ? member : rename_keys(member, to_snake);
    }
    return out;
}

bool is_map_section(std::string_view snake_key) {
    return snake_key == "keyboard_shortcuts";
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
      areas_path_(dir_ / "state.json") {
    fs::create_directories(dir_);
    open_history();
}

Persistence::~Persistence() {
    if (db_) sqlite3_close(db_);
}

bool Persistence::exec(const char* sql) {
    if (!db_) return false;
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    log_line(std::string("history store: ") + (error ? error : "unknown error"));
    sqlite3_free(error);
    return false;
}

void Persistence::open_history() {
    // Returns the reason the file is unusable, or an empty text when it is fine.
    auto check = [&]() -> std::string {
        if (sqlite3_open_v2(history_path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            return db_ ? sqlite3_errmsg(db_) : "cannot open";
        sqlite3_busy_timeout(db_, 5000);
        sqlite3_stmt* statement = nullptr;
        std::string problem;
        if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &statement, nullptr) != SQLITE_OK ||
            sqlite3_step(statement) != SQLITE_ROW) {
            problem = sqlite3_errmsg(db_);
        } else if (sqlite3_column_int(statement, 0) > kHistorySchema) {
            problem = "written by a newer version (schema " +
                      std::to_string(sqlite3_column_int(statement, 0)) + ")";
        }
        sqlite3_finalize(statement);
        if (!problem.empty()) return problem;
        if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &statement, nullptr) != SQLITE_OK ||
            sqlite3_step(statement) != SQLITE_ROW) {
            problem = sqlite3_errmsg(db_);
        } else {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            if (!text || std::string_view(text) != "ok") problem = text ? text : "damaged";
        }
        sqlite3_finalize(statement);
        return problem;
    };
    auto close = [&] {
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
    };
    if (auto problem = check(); !problem.empty()) {
        close();
        if (!move_aside(history_path_, problem)) return;
        if (auto again = check(); !again.empty()) {
            log_line("cannot create " + history_path_.string() + ": " + again);
            close();
            return;
        }
    }
    // WAL: a reader never sees half a change and a killed writer leaves the last commit intact.
    // NORMAL synchronisation keeps every commit across a killed process; only a power cut may
    // lose the last few.
    if (!exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
              "CREATE TABLE IF NOT EXISTS entries ("
              "  id TEXT PRIMARY KEY, position INTEGER NOT NULL, record TEXT NOT NULL);"
              "CREATE INDEX IF NOT EXISTS entries_by_position ON entries(position);"
              "PRAGMA user_version=1;")) {
        close();
        return;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT min(position), max(position) FROM entries", -1, &statement,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        bottom_ = sqlite3_column_int64(statement, 0);
        top_ = sqlite3_column_int64(statement, 1);
    }
    sqlite3_finalize(statement);
}

void Persistence::load(State& state) {
    if (db_) {
        json::array entries;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT id, record FROM entries ORDER BY position DESC", -1,
                               &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
                boost::system::error_code ec;
                auto record = json::parse(text ? text : "", ec);
                if (ec || !record.is_object()) {
                    log_line(std::string("history store: skipped an unreadable entry ") +
                             reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
                    continue;
                }
                entries.push_back(std::move(record));
            }
        }
        sqlite3_finalize(statement);
        state.area("clipboard.entries") = std::move(entries);
    }
    load_settings(state);
    load_other_areas(state);
}

void Persistence::put(const json::object& record, std::int64_t position) {
    if (!db_) return;
    sqlite3_stmt* statement = nullptr;
    const auto* id = record.if_contains("id");
    if (!id || !id->is_string()) return;
    auto text = json::serialize(record);
    if (sqlite3_prepare_v2(db_,
                           "INSERT INTO entries (id, position, record) VALUES (?1, ?2, ?3) "
                           "ON CONFLICT(id) DO UPDATE SET position = ?2, record = ?3",
                           -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, id->as_string().data(),
                          static_cast<int>(id->as_string().size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(statement, 2, position);
        sqlite3_bind_text(statement, 3, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        if (sqlite3_step(statement) != SQLITE_DONE)
            log_line(std::string("history store: cannot keep an entry: ") + sqlite3_errmsg(db_));
    }
    sqlite3_finalize(statement);
}

void Persistence::put_top(const json::object& record) {
    put(record, ++top_);
}

void Persistence::put_bottom(const json::object& record) {
    put(record, --bottom_);
}

void Persistence::update(const json::object& record) {
    if (!db_) return;
    const auto* id = record.if_contains("id");
    if (!id || !id->is_string()) return;
    sqlite3_stmt* statement = nullptr;
    auto text = json::serialize(record);
    if (sqlite3_prepare_v2(db_, "UPDATE entries SET record = ?2 WHERE id = ?1", -1, &statement,
                           nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, id->as_string().data(),
                          static_cast<int>(id->as_string().size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        if (sqlite3_step(statement) != SQLITE_DONE)
            log_line(std::string("history store: cannot update an entry: ") + sqlite3_errmsg(db_));
    }
    sqlite3_finalize(statement);
}

void Persistence::remove(std::string_view id) {
    if (!db_) return;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, "DELETE FROM entries WHERE id = ?1", -1, &statement, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_text(statement, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(statement) != SQLITE_DONE)
            log_line(std::string("history store: cannot delete an entry: ") + sqlite3_errmsg(db_));
    }
    sqlite3_finalize(statement);
}

void Persistence::clear() {
    exec("DELETE FROM entries");
}

void Persistence::replace_all(const json::array& entries) {
    if (!exec("BEGIN IMMEDIATE; DELETE FROM entries;")) return;
    top_ = static_cast<std::int64_t>(entries.size());
    bottom_ = top_ + 1;
    for (const auto& entry : entries)
        if (entry.is_object()) put(entry.as_object(), --bottom_);
    if (!exec("COMMIT")) exec("ROLLBACK");
}

void Persistence::load_settings(State& state) {
    auto& settings = state.area("settings");
    if (!settings.is_object()) settings = json::object();
    // What a later save compares with: only members changed since are written, so a member the
    // shell writes meanwhile (the device name) is not written over with this run's value.
    auto usable = [&] { settings_baseline_ = rename_keys(settings, true).as_object(); };
    std::optional<std::string> text;
    try {
        text = read_text(settings_path_);
    } catch (const std::exception& e) {
        if (move_aside(settings_path_, e.what())) usable();
        return;
    }
    if (!text) return usable();
    boost::system::error_code ec;
    auto parsed = json::parse(*text, ec);
    std::string problem = ec ? ec.message() : !parsed.is_object() ? "not a JSON object" : "";
    if (problem.empty()) {
        const auto* schema = parsed.as_object().if_contains("schema_version");
        if (schema && schema->is_int64() && schema->as_int64() > kSettingsSchema)
            problem =
                "written by a newer version (schema " + std::to_string(schema->as_int64()) + ")";
    }
    if (!problem.empty()) {
        if (move_aside(settings_path_, problem)) usable();
        return;
    }
    // Over the defaults, section by section, so a file written by an older build (or by the
    // shell alone) still yields every field.
    auto kept = rename_keys(parsed, false).as_object();
    for (const auto& [section, fields] : kept) {
        auto* current = settings.as_object().if_contains(section);
        if (!current) continue;  // not a section of the daemon's settings
        if (!current->is_object() || !fields.is_object() || keys_are_data(section)) {
            *current = fields;
            continue;
        }
        for (const auto& [field, value] : fields.as_object()) current->as_object()[field] = value;
    }
    usable();
}

void Persistence::save_settings(State& state) {
    if (!settings_baseline_) return;  // the file could not be read nor moved aside
    const auto& settings = state.area("settings");
    if (!settings.is_object()) return;
    auto now = rename_keys(settings, true).as_object();
    if (now == *settings_baseline_ && fs::exists(settings_path_)) return;

    // Start from the file as it is now: the shell writes members of its own (the device name).
    json::object file;
    try {
        if (auto text = read_text(settings_path_)) {
            boost::system::error_code ec;
            auto parsed = json::parse(*text, ec);
            if (ec || !parsed.is_object()) {
                if (!move_aside(settings_path_, ec ? ec.message() : "not a JSON object")) return;
            } else {
                file = parsed.as_object();
            }
        }
    } catch (const std::exception& e) {
        if (!move_aside(settings_path_, e.what())) return;
    }
    const auto& before = *settings_baseline_;
    auto changed = [](const json::object& object, std::string_view key, const json::value& value) {
        const auto* old = object.if_contains(key);
        return !old || *old != value;
    };
    for (const auto& [section, fields] : now) {
        const auto* old_section = before.if_contains(section);
        auto* file_section = file.if_contains(section);
        if (!fields.is_object() || is_map_section(section)) {
            if (!file_section || changed(before, section, fields)) file[section] = fields;
            continue;
        }
        if (!file_section || !file_section->is_object()) {
            file[section] = fields;
            continue;
        }
        for (const auto& [field, value] : fields.as_object()) {
            const bool was_changed = !old_section || !old_section->is_object() ||
                                     changed(old_section->as_object(), field, value);
            if (was_changed || !file_section->as_object().contains(field))
                file_section->as_object()[field] = value;
        }
    }
    try {
        write_atomically(settings_path_, json::serialize(file), 0600);
        settings_baseline_ = std::move(now);
    } catch (const std::exception& e) {
        log_line(std::string("cannot keep the settings: ") + e.what());
    }
}

void Persistence::load_other_areas(State& state) {
    std::optional<std::string> text;
    try {
        text = read_text(areas_path_);
    } catch (const std::exception& e) {
        move_aside(areas_path_, e.what());
        return;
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
    for (const auto& [key, value] : areas->as_object())
        if (std::ranges::find(kKeptAreas, std::string_view(key)) != kKeptAreas.end())
            state.area(key) = value;
    // The main window of this run has not reported ready yet.
    if (auto& lifecycle = state.area("lifecycle"); lifecycle.is_object())
        lifecycle.as_object()["ready"] = false;
    areas_written_ = json::serialize(*areas);
}

void Persistence::save_areas(State& state) {
    save_settings(state);
    json::object areas;
    for (auto key : kKeptAreas)
        if (auto found = state.data.find(key); found != state.data.end())
            areas[key] = found->second;
    auto text = json::serialize(areas);
    if (text == areas_written_) return;
    // A state.json that could not be read at start was moved aside; one that appeared since is
    // ours to replace.
    try {
        write_atomically(areas_path_,
                         json::serialize(json::object{{"format", kAreasFormat}, {"areas", areas}}),
                         0600);
        areas_written_ = std::move(text);
    } catch (const std::exception& e) {
        log_line(std::string("cannot keep the daemon state: ") + e.what());
    }
}

}  // namespace fake_daemon
