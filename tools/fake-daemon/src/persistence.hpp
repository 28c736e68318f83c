#pragma once
// The stand-in's state on disk, for when it runs as the one local daemon of a desktop (`make run`)
// rather than inside a test: the clipboard history (entries with their payloads and favourites) in
// one SQLite file in WAL mode, the settings in settings.json in the shell's snake_case form, and
// the rest of what a daemon keeps (setup, encryption, trust, pairing, mobile devices, lifecycle)
// in state.json. Tests leave it off and stay in memory.
//
// Every history change is its own committed transaction, so a process killed at any moment loses
// at most the change it was making. A store that cannot be read (corrupt, from a newer version,
// not readable) is moved aside with a log line naming both paths, and the stand-in starts empty;
// a file it could not read is never written over.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "routes.hpp"

struct sqlite3;

namespace fake_daemon {

class State;

// Set to "1" by scripts/run.sh: keep state in the data folder and record the X11 clipboard.
inline constexpr const char* kLocalDaemonVariable = "ZQ_FAKE_DAEMON_LOCAL";
bool local_daemon_requested();

class Persistence {
  public:
    explicit Persistence(std::filesystem::path dir);
    ~Persistence();
    Persistence(const Persistence&) = delete;
    Persistence& operator=(const Persistence&) = delete;

    // Replaces what the route files seeded with what was kept.
    void load(State& state);
    // Writes the settings and the other kept areas where they changed since the last write.
    void save_areas(State& state);

    // History changes; each one is committed before it returns.
    void put_top(const json::object& record);
    void put_bottom(const json::object& record);
    void update(const json::object& record);
    void remove(std::string_view id);
    void clear();
    void replace_all(const json::array& entries);

    const std::filesystem::path& history_path() const { return history_path_; }

  private:
    void open_history();
    void put(const json::object& record, std::int64_t position);
    bool exec(const char* sql);
    void load_settings(State& state);
    void save_settings(State& state);
    void load_other_areas(State& state);

    std::filesystem::path dir_;
    std::filesystem::path history_path_;
    std::filesystem::path settings_path_;
    std::filesystem::path areas_path_;
    sqlite3* db_ = nullptr;
    std::int64_t top_ = 0;
    std::int64_t bottom_ = 0;
    // What settings.json held (snake_case) when last read or written: a save writes only the
    // members that changed since, so members another program wrote meanwhile are kept.
    std::optional<json::object> settings_baseline_;
    std::string areas_written_;
};

}  // namespace fake_daemon
