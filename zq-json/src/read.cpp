#include "zq_json/read.hpp"

#include <algorithm>

namespace zq_json::detail {

bool ReadContext::repeated(std::string_view key) const {
    if (!tracking()) return false;
    std::string pointer = path_;
    append_pointer_token(pointer, key);
    return std::find(repeated_->begin(), repeated_->end(), pointer) != repeated_->end();
}

std::string failure_text(ReadFailure&& failure) {
    if (failure.path.empty() || failure.names_field) return std::move(failure.reason);
    std::string location;
    // Innermost first in the failure, outermost first in the text.
    for (std::size_t i = failure.path.size(); i-- > 0;) {
        const auto& step = failure.path[i];
        if (!location.empty() && !step.starts_with('[')) location += '.';
        location += step;
    }
    return std::move(failure.reason) + " at `" + location + "`";
}

// The kind of a value, never the value itself.
std::string unexpected(const boost::json::value& v) {
    switch (v.kind()) {
        case boost::json::kind::null:
            return "null";
        case boost::json::kind::bool_:
            return "boolean";
        case boost::json::kind::int64:
            return v.get_int64() < 0 ? "negative integer" : "integer";
        case boost::json::kind::uint64:
            return "integer";
        case boost::json::kind::double_:
            return "floating point";
        case boost::json::kind::string:
            return "string";
        case boost::json::kind::array:
            return "sequence";
        case boost::json::kind::object:
            return "map";
    }
    return "value";
}

void fail_type(const boost::json::value& v, std::string_view expected) {
    fail_read("invalid type: " + unexpected(v) + ", expected " + std::string(expected));
}

std::string expected_names(const std::vector<std::string>& names) {
    auto quoted = [](const std::string& n) { return "`" + n + "`"; };
    if (names.empty()) return "no variants";
    if (names.size() == 1) return quoted(names[0]);
    if (names.size() == 2) return quoted(names[0]) + " or " + quoted(names[1]);
    std::string out = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += ", ";
        out += quoted(names[i]);
    }
    return out;
}

}  // namespace zq_json::detail
