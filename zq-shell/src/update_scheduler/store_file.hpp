#pragma once
// The updater's small JSON store files ("skipped_version.json", "last_notified_update.json",
// "update_prompt_throttle.json"): read once at start, written whole on every change.
//
// They are written atomically (a temporary file beside them, flushed, renamed over the old one),
// never truncated in place: a crash in the middle of a write must not lose every skipped or
// notified version.

#include <boost/json/object.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <zq/result.hpp>

namespace zq_shell::update_scheduler {

// Two spaces a level, `"name": value`, members in the object's order, "{}" when empty, no line
// break at the end.
std::string pretty_store_text(const boost::json::object& object);

// Creates the folder and its missing ancestors, then replaces the file.
zq::Status<std::string> save_store_file(const std::filesystem::path& path,
                                        const boost::json::object& object);

// What a store file held: nothing (missing or empty, silently), or its JSON object. An unreadable
// file and one that is no JSON object log a warning under `target` ("failed to read <name>;
// treating as empty" / "corrupted <name>; treating as empty", fields `error` and `path`) and give
// nothing.
std::optional<boost::json::object> load_store_file(const std::filesystem::path& path,
                                                   std::string_view target);

// Logs the "corrupted" warning for a file whose JSON object did not have the store's shape.
void warn_corrupted_store(const std::filesystem::path& path, std::string_view target,
                          std::string_view error);

}  // namespace zq_shell::update_scheduler
