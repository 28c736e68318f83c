#include "settings_file.hpp"

#include <zq_desktop/shell_settings/settings_file.hpp>

namespace fake_daemon {

namespace {

void write_value(std::string& out, const json::value& value, int depth, const std::string& pointer,
                 const std::map<std::string, std::string>& number_text) {
    const std::string pad(static_cast<std::size_t>(depth + 1) * 2, ' ');
    const std::string close_pad(static_cast<std::size_t>(depth) * 2, ' ');
    if (const auto* object = value.if_object()) {
        if (object->empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        std::size_t i = 0;
        for (const auto& [key, member] : *object) {
            out += pad + json::serialize(json::value(key)) + ": ";
            std::string inner = pointer;
            zq_json::append_pointer_token(inner, key);
            write_value(out, member, depth + 1, inner, number_text);
            out += ++i < object->size() ? ",\n" : "\n";
        }
        out += close_pad + "}";
    } else if (const auto* array = value.if_array()) {
        if (array->empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        for (std::size_t i = 0; i < array->size(); ++i) {
            out += pad;
            std::string inner = pointer;
            zq_json::append_pointer_token(inner, std::to_string(i));
            write_value(out, (*array)[i], depth + 1, inner, number_text);
            out += i + 1 < array->size() ? ",\n" : "\n";
        }
        out += close_pad + "]";
    } else if (auto written = number_text.find(pointer);
               value.is_number() && written != number_text.end()) {
        out += written->second;
    } else {
        out += json::serialize(value);
    }
}

}  // namespace

std::optional<std::string> settings_decode_problem(const json::object& wire) {
    return zq_desktop::shell_settings::settings_record_problem(wire);
}

std::optional<std::string> device_name_in_settings_file(std::string_view text) {
    json::value root;
    if (auto parsed = zq_json::parse_document(text)) {
        for (const auto& pointer : parsed->repeated)
            if (pointer == "/general" || pointer == "/general/device_name") return std::nullopt;
        root = std::move(parsed->root);
    } else {
        // Text after the document does not make the document itself unreadable.
        json::stream_parser parser;
        boost::system::error_code ec;
        parser.write_some(text.data(), text.size(), ec);
        if (ec || !parser.done()) return std::nullopt;
        root = parser.release();
    }
    const auto* object = root.if_object();
    const auto* general = object ? object->if_contains("general") : nullptr;
    const auto* fields = general ? general->if_object() : nullptr;
    const auto* name = fields ? fields->if_contains("device_name") : nullptr;
    if (!name || !name->is_string() || name->as_string().empty()) return std::nullopt;
    return std::string(name->as_string());
}

std::string write_settings_text(const json::value& root,
                                const std::map<std::string, std::string>& number_text) {
    std::string out;
    write_value(out, root, 0, std::string(), number_text);
    out += "\n";
    return out;
}

void forget_number_text(std::map<std::string, std::string>& number_text,
                        const std::string& pointer) {
    for (auto it = number_text.lower_bound(pointer); it != number_text.end();) {
        const auto& key = it->first;
        if (!key.starts_with(pointer)) break;
        if (key.size() == pointer.size() || key[pointer.size()] == '/')
            it = number_text.erase(it);
        else
            ++it;
    }
}

}  // namespace fake_daemon
