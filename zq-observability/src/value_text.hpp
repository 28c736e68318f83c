#pragma once
// How field values become text in the two outputs.

#include <string>
#include <string_view>

#include "zq_observability/log.hpp"

namespace zq_observability::detail {

// A JSON string literal; invalid UTF-8 becomes U+FFFD so the line stays valid JSON.
void append_json_string(std::string_view text, std::string& out);

// An event field as a JSON value: finite floats and 64-bit integers as numbers, 128-bit integers
// as decimal strings, NaN and infinities as null, bytes as "[0a ff]", everything else as a string.
void append_event_value(const Value& value, std::string& out);

// A span field as a JSON value: booleans and 64-bit numbers as themselves, text as a string, any
// other value as the string of its descriptive text.
void append_span_value(const Value& value, std::string& out);

}  // namespace zq_observability::detail
