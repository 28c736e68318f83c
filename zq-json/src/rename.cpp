#include "zq_json/rename.hpp"

#include <cctype>
#include <vector>

namespace zq_json {
namespace {

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
char upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
bool is_upper(char c) {
    return std::isupper(static_cast<unsigned char>(c)) != 0;
}

std::string camel_from_snake(std::string_view name) {
    std::string out;
    bool capitalise = false;
    for (char c : name) {
        if (c == '_') {
            capitalise = !out.empty();
            continue;
        }
        out.push_back(capitalise ? upper(c) : c);
        capitalise = false;
    }
    return out;
}

// PascalCase split before every upper-case letter, joined by `sep`, each letter passed through `f`.
template <class F>
std::string split_pascal(std::string_view name, char sep, F f) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (i > 0 && is_upper(name[i])) out.push_back(sep);
        out.push_back(f(name[i]));
    }
    return out;
}

}  // namespace

std::string rename_field(Rename rule, std::string_view name) {
    switch (rule) {
        case Rename::None:
        case Rename::SnakeCase:
            return std::string(name);
        case Rename::CamelCase:
            return camel_from_snake(name);
        case Rename::LowerCase: {
            std::string out;
            for (char c : name) out.push_back(lower(c));
            return out;
        }
        case Rename::ScreamingSnakeCase: {
            std::string out;
            for (char c : name) out.push_back(upper(c));
            return out;
        }
    }
    return std::string(name);
}

std::string rename_variant(Rename rule, std::string_view name) {
    switch (rule) {
        case Rename::None:
            return std::string(name);
        case Rename::CamelCase: {
            std::string out(name);
            if (!out.empty()) out[0] = lower(out[0]);
            return out;
        }
        case Rename::SnakeCase:
            return split_pascal(name, '_', lower);
        case Rename::ScreamingSnakeCase:
            return split_pascal(name, '_', upper);
        case Rename::LowerCase: {
            std::string out;
            for (char c : name) out.push_back(lower(c));
            return out;
        }
    }
    return std::string(name);
}

std::string lower_camel(std::string_view name) {
    std::string out;
    bool first_piece = true;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('_', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view piece = name.substr(start, end - start);
        if (!piece.empty()) {
            std::string p(piece);
            if (!first_piece) p[0] = upper(p[0]);
            out += p;
            first_piece = false;
        }
        start = end + 1;
    }
    return out;
}

}  // namespace zq_json
