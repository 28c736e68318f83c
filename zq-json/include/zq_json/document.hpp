#pragma once
// Parsing JSON text for strict reading. Boost.JSON's DOM keeps only the last of repeated object
// keys; this parser keeps the same DOM but also remembers where a key was repeated, so that a
// record reader can refuse a member given twice.

#include <boost/json/value.hpp>
#include <map>
#include <string>
#include <string_view>
#include <vector>
#include <zq/result.hpp>

namespace zq_json {

struct Document {
    boost::json::value root;
    // JSON pointers ("/progress/state") of every member whose key occurred more than once in its
    // object. Empty in the common case.
    std::vector<std::string> repeated;
    // With `keep_number_text`: the text of every number as written, by JSON pointer. The DOM keeps
    // a number beyond 64 bits only as a rounded double, and writing a double again need not give
    // back the form the user wrote ("0.1" comes out as "1E-1").
    std::map<std::string, std::string> number_text;
};

struct ParseOptions {
    bool keep_number_text = false;
};

// The text must hold exactly one JSON value, optionally surrounded by white space.
zq::Result<Document, std::string> parse_document(std::string_view text, ParseOptions options = {});

// The pointers of `repeated` that lie inside the member `key` of the root object, made relative to
// that member's value.
std::vector<std::string> repeated_within(const std::vector<std::string>& repeated,
                                         std::string_view key);

// Appends one reference token to a JSON pointer, escaping '~' and '/'.
void append_pointer_token(std::string& pointer, std::string_view token);

}  // namespace zq_json
