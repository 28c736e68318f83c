#pragma once
// The stand-in's one in-memory clipboard history, shared by the /clipboard and /search routes and
// by the control routes that add entries and push the daemon's events.

#include <functional>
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
// What the list answers for an entry; a file entry's URI list is read from the store.
json::object entry_dto(State& state, const json::object& record);
// A search hit without what only the entry's content can give (the file names, paths and
// extensions of a file entry): what a query is judged on.
json::object search_hit_facets(const json::object& record);
// The whole search hit, as a query answers it: with `content`, the entry's text as read already.
json::object search_hit(State& state, const json::object& record);
json::object search_hit(const json::object& record, std::string_view content);

// An entry's payload is a text entry's text (the URI list of a file entry) or an image's Base64
// data. The local daemon keeps it in the history store and memory keeps only what lists, search
// and repeats need of it: its size and digest (`payloadSize`, `payloadDigest`), and for text its
// first 200 characters and its length in characters (`textPreview`, `charCount`). In tests it
// stays in the record.
std::string_view payload_member(const json::object& record);
// The payload, when memory holds it.
const json::string* held_payload(const json::object& record);
// The facts memory keeps of a payload of that kind: `payloadSize`, `payloadDigest`, for a text
// (not a file list) `textPreview` and `charCount`, and for an image the size of its picture
// (`sizeBytes`, which a record may also be given).
json::object payload_facts(std::string_view kind, std::string_view payload);
// `linkUrls` and `linkDomains` of a text of that kind, by today's rule.
json::object judged_links(std::string_view kind, std::string_view text);
// Notes those facts in a record that holds its payload and has none noted yet.
void note_payload_facts(json::object& record);
// A text entry's text (a file entry's URI list): from the record, else from the history store;
// empty when there is none.
std::string entry_text(State& state, const json::object& record);
// Hands the text to `use` without copying it when memory holds it; false when there is none.
bool read_entry_text(State& state, const json::object& record,
                     const std::function<void(std::string_view)>& use);
// The text's size in bytes, from the record or from what memory keeps of it.
std::size_t entry_text_size(const json::object& record);

// A record read back from the history store. Without `record`, `fault` says why the row cannot be
// served; `repaired` says that text that was not UTF-8 had its invalid bytes replaced by U+FFFD.
struct StoredEntry {
    std::optional<json::object> record;
    std::string fault;
    bool repaired = false;
};
// Reads a kept record (`text` is the row's record) under the row's id, checking every member a
// route reads, and fills what an older build did not write. With `payload_stored`, the entry's
// payload is kept apart in the store rather than in the record.
StoredEntry decode_stored_entry(std::string_view id, std::string text, bool payload_stored);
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
// The record as it changed; a payload it holds goes to the store and leaves memory.
void entry_changed(State& state, json::object& record);
void entry_removed(State& state, std::string_view id);
void entries_removed(State& state, const std::vector<std::string>& ids);
void history_cleared(State& state);
void history_replaced(State& state);

void register_clipboard_control_routes(Routes& routes, State& state);

}  // namespace fake_daemon
