#pragma once
// Command descriptions and the export of the pages' TypeScript bindings module from them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <zq/result.hpp>

#include "zq_json/describe.hpp"

namespace zq_json {

struct CommandArgument {
    std::string name;  // source name, snake_case ("session_id", "_trace")
    TypeExpression type;
    friend bool operator==(const CommandArgument&, const CommandArgument&) = default;
};

struct CommandResultDescription {
    enum class Form { None, Plain, Pair };
    Form form = Form::None;
    // Plain: the type. Pair: the success type, none when success carries no value.
    std::optional<TypeExpression> success;
    // Pair only.
    TypeExpression error;
    friend bool operator==(const CommandResultDescription&,
                           const CommandResultDescription&) = default;
};

struct CommandDescription {
    std::string name;
    std::string doc;  // lines joined by '\n', each keeping its leading space
    std::optional<std::string> deprecated;
    bool asynchronous = true;
    std::vector<CommandArgument> arguments;
    CommandResultDescription result;
    friend bool operator==(const CommandDescription&, const CommandDescription&) = default;
};

// The TypeScript text of the bindings module.
std::string render_bindings(const std::vector<CommandDescription>& commands,
                            const TypeRegistry& registry, std::string_view header);

// Renders and writes the module to `path` (through a temporary file renamed over it).
zq::Status<std::string> export_bindings(const std::vector<CommandDescription>& commands,
                                        const TypeRegistry& registry, std::string_view header,
                                        const std::string& path);

// A documentation comment at the given indentation, ending with a line feed; empty for no doc.
std::string render_doc_comment(std::string_view doc, std::string_view indent);

}  // namespace zq_json
