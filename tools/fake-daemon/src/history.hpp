#pragma once
// The stand-in's one in-memory clipboard history, shared by the /clipboard and /search routes and
// by the control routes that add entries and push the daemon's events.

#include <optional>
#include <string>
#include <vector>

#include "routes.hpp"

namespace fake_daemon {

// Records live under the data key "clipboard.entries", newest first. A record names its `kind`
// ("text", "html", "image", "file", "other") and carries the text (or the URI list of a file).
json::array& history_entries(State& state);
json::object* find_entry(State& state, std::string_view id);
// Fills what a control route or a test left out, so every record has every field.
json::object normalise_entry(json::object record, std::int64_t now);
json::object entry_dto(const json::object& record);
json::object search_hit(const json::object& record);

// A record read back from the history store. Without `record`, `fault` says why the row cannot be
// served; `repaired` says that text that was not UTF-8 had its invalid bytes replaced by U+FFFD.
struct StoredEntry {
    std::optional<json::object> record;
    std::string fault;
    bool repaired = false;
};
// Reads a kept record (`text` is the row's record) under the row's id, checking every member a
// route reads, and fills what an older build did not write.
StoredEntry decode_stored_entry(std::string_view id, std::string text);
// An image entry's Base64 data: from the record, else from the history store, which keeps it out
// of memory; empty when there is none.
std::string entry_image_data(State& state, const json::object& record);
bool encryption_locked(State& state);
void push_event(State& state, std::string_view topic, std::string_view type, json::value payload);

// A new entry from this device ("local") or a peer ("remote"): normalised, put on top, kept, and
// announced with "clipboard.new_content" as the daemon does. Returns its id.
std::string record_new_entry(State& state, json::object record, std::string_view origin,
                             std::optional<json::value> attempt_id = std::nullopt);

// A copy from another application equal to an entry of the history (same kind, same bytes)
// brings that entry back on top rather than adding another: it keeps its id, first capture time
// and favourite, becomes active now and is announced with "clipboard.new_content" again. Returns
// its id, or nothing when no entry holds that content.
std::optional<std::string> float_repeated_entry(State& state, const json::object& record);

// History changes go through these, so a kept history follows the in-memory one.
// Puts a normalised record on top (replacing an entry with the same id) and keeps it.
void add_entry_on_top(State& state, json::object record);
void append_entry(State& state, json::object record);
void entry_changed(State& state, const json::object& record);
void entry_removed(State& state, std::string_view id);
void entries_removed(State& state, const std::vector<std::string>& ids);
void history_cleared(State& state);
void history_replaced(State& state);

void register_clipboard_control_routes(Routes& routes, State& state);

}  // namespace fake_daemon
