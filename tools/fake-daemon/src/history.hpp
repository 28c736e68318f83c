#pragma once
// The stand-in's one in-memory clipboard history, shared by the /clipboard and /search routes and
// by the control routes that add entries and push the daemon's events.

#include <string>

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
std::string base64_encode(std::string_view bytes);
bool encryption_locked(State& state);
void push_event(State& state, std::string_view topic, std::string_view type, json::value payload);

void register_clipboard_control_routes(Routes& routes, State& state);

}  // namespace fake_daemon
