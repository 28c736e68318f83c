#pragma once
// settings.json as the local daemon reads and writes it. The file is shared with the shell, which
// reads it at start with its own strict reader and names the device in it, so the daemon holds the
// file to the same rules: a file the shell would refuse is never rewritten, and a file it accepts
// keeps every member and number as written.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <zq/result.hpp>
#include <zq_json/document.hpp>

#include "routes.hpp"

namespace fake_daemon {

// Member names between the wire form (camelCase) and the file's (snake_case). Members whose keys
// are data (action ids, colour token names) keep their keys.
json::value settings_to_file_names(const json::value& wire);
json::value settings_to_wire_names(const json::value& file);

// Whether a settings document decodes as the shell decodes GET /settings; the reader's message
// when it does not.
std::optional<std::string> settings_decode_problem(const json::object& wire);

// A settings.json the daemon may use: the document as parsed (number texts kept) and the settings
// it serves from it, its members laid over `defaults` section by section.
struct ReadableSettingsFile {
    zq_json::Document document;
    json::object served;
};

// Checks the file's text with the shell's start-up reader, then the settings it would serve with
// the daemon record's reader. The error says why the file is refused.
zq::Result<ReadableSettingsFile, std::string> read_settings_file(std::string_view text,
                                                                 const json::object& defaults);

// The file's `general.device_name` when it is a non-empty text, even from a file refused for
// other reasons; nothing when the file cannot be parsed at all or gives that member (or
// `general`) twice.
std::optional<std::string> device_name_in_settings_file(std::string_view text);

// Indented JSON, members in their order, each number with the text it was read with when
// `number_text` holds its pointer.
std::string write_settings_text(const json::value& root,
                                const std::map<std::string, std::string>& number_text);

// Drops the kept number texts at `pointer` and below it: the member was written anew.
void forget_number_text(std::map<std::string, std::string>& number_text,
                        const std::string& pointer);

}  // namespace fake_daemon
