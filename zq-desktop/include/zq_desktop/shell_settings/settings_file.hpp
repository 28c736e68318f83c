#pragma once
// settings.json as a whole. The daemon keeps its settings there (in snake_case), and the shell
// reads the same file at start and names the device in it. One check says whether the file may be
// used as it stands, so the shell and the daemon never disagree about the same file: a file it
// refuses is left as the user wrote it by both.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <zq/result.hpp>
#include <zq_json/document.hpp>

namespace zq_desktop::shell_settings {

// The newest layout of settings.json this build knows; a file of a newer one is not used.
inline constexpr std::int64_t kSettingsSchemaVersion = 1;

// The settings record (wire names) with every setting at a new daemon's default: what a file's
// members are laid over. The values only fill what the file leaves out, so which ones they are
// never changes whether a file is usable.
const boost::json::object& default_settings_record();

// Member names between the wire form (camelCase) and the file's (snake_case). Members whose keys
// are data (action ids, colour token names) keep their keys.
boost::json::value settings_to_file_names(const boost::json::value& wire);
boost::json::value settings_to_wire_names(const boost::json::value& file);

// Why a settings record (wire names) does not decode as the daemon settings record; nothing when
// it does.
std::optional<std::string> settings_record_problem(const boost::json::object& wire);

struct UsableSettingsFile {
    zq_json::Document document;    // the file as parsed, the text of every number kept
    boost::json::object settings;  // its members (wire names) laid over the defaults
};

// Whether settings.json, given its text, may be used as it stands, and the settings it holds. It
// may when it is one JSON object the shell's start-up reader accepts, names no member twice,
// whose sections are objects, whose members laid over `defaults` section by section decode as the
// daemon settings record, and whose schema is not newer than this build's. Otherwise the error
// says why ("duplicate field `general`", "invalid type: …", "unknown variant …", "written by a
// newer version (schema 2)", …).
zq::Result<UsableSettingsFile, std::string> usable_settings_file(
    std::string_view text, const boost::json::object& defaults = default_settings_record());

}  // namespace zq_desktop::shell_settings
