#pragma once
// The renaming rules shared by the JSON readers and writers and by the bindings export.

#include <string>
#include <string_view>

#include "zq_json/traits.hpp"

namespace zq_json {

// A field name written in snake_case, renamed by the rule.
std::string rename_field(Rename rule, std::string_view snake_name);
// A variant name written in PascalCase, renamed by the rule.
std::string rename_variant(Rename rule, std::string_view pascal_name);
// Command and argument names as the pages see them: split at '_', empty pieces dropped, first piece
// kept, later pieces capitalised ("_trace" -> "trace", "source_path" -> "sourcePath").
std::string lower_camel(std::string_view snake_name);

}  // namespace zq_json
