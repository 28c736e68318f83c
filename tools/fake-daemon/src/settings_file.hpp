#pragma once
// settings.json as the local daemon writes it. The file is shared with the shell, which reads it at
// start and names the device in it; whether the file may be used is the shell library's one check
// (`zq_desktop::shell_settings::usable_settings_file`): a file it refuses is never rewritten, and a
// file it accepts keeps every member and number as written.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <zq_json/document.hpp>

#include "routes.hpp"

namespace fake_daemon {

// Whether a settings document decodes as the shell decodes GET /settings; the reader's message
// when it does not.
std::optional<std::string> settings_decode_problem(const json::object& wire);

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
