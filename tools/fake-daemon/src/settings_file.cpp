#include "settings_file.hpp"

#include <cctype>
#include <zq_daemon_contract/settings.hpp>
#include <zq_desktop/shell_settings/shell_settings.hpp>

namespace fake_daemon {

namespace {

std::string camel_to_snake(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (std::isupper(static_cast<unsigned char>(c))) {
            out.push_back('_');
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string snake_to_camel(std::string_view key) {
    std::string out;
    bool upper = false;
    for (char c : key) {
        if (c == '_') {
            upper = true;
            continue;
        }
        out.push_back(upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
        upper = false;
    }
    return out;
}

// Members whose keys are data (action ids, colour names), not field names.
bool keys_are_data(std::string_view camel_key) {
    return camel_key == "keyboardShortcuts" || camel_key == "themeOverridesLight" ||
           camel_key == "themeOverridesDark";
}

json::value rename_keys(const json::value& value, bool to_snake) {
    if (value.is_array()) {
        json::array out;
        for (const auto& item : value.as_array()) out.push_back(rename_keys(item, to_snake));
        return out;
    }
    if (!value.is_object()) return value;
    json::object out;
    for (const auto& [key, member] : value.as_object()) {
        auto renamed = to_snake ? camel_to_snake(key) : snake_to_camel(key);
        auto camel = to_snake ? std::string(key) : renamed;
        out[renamed] = keys_are_data(camel) ? member : rename_keys(member, to_snake);
    }
    return out;
}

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

json::value settings_to_file_names(const json::value& wire) {
    return rename_keys(wire, true);
}

json::value settings_to_wire_names(const json::value& file) {
    return rename_keys(file, false);
}

std::optional<std::string> settings_decode_problem(const json::object& wire) {
    zq_json::Document document{wire, {}, {}};
    auto decoded = zq_daemon_contract::read_settings_dto(document);
    if (decoded) return std::nullopt;
    return std::move(decoded).error();
}

zq::Result<ReadableSettingsFile, std::string> read_settings_file(std::string_view text,
                                                                 const json::object& defaults) {
    // The shell reads the file before the daemon runs; what it refuses, the daemon refuses too.
    if (auto stored = zq_desktop::shell_settings::parse_stored_settings(text); !stored)
        return zq::fail(std::move(stored).error());
    auto parsed = zq_json::parse_document(text, {.keep_number_text = true});
    if (!parsed) return zq::fail(std::move(parsed).error());
    // A member given twice cannot be written back as it stands, and which one counts is not ours
    // to guess (the shell's reader skips members it does not know, repeated or not).
    if (!parsed->repeated.empty())
        return zq::fail("duplicate field at `" + parsed->repeated.front() + "`");
    if (!parsed->root.is_object())
        return zq::fail(std::string("settings root must be a JSON object"));

    ReadableSettingsFile file{std::move(*parsed), defaults};
    const auto kept = settings_to_wire_names(file.document.root);
    for (const auto& [section, fields] : kept.as_object()) {
        auto* current = file.served.if_contains(section);
        if (!current) continue;  // not a section of the daemon's settings: kept, not served
        if (current->is_object() && !fields.is_object())
            return zq::fail("settings." + camel_to_snake(section) + " must be a JSON object");
        if (!current->is_object() || keys_are_data(section)) {
            *current = fields;
            continue;
        }
        // Over the defaults, field by field: a member the file leaves out takes its default.
        for (const auto& [field, value] : fields.as_object()) current->as_object()[field] = value;
    }
    if (auto problem = settings_decode_problem(file.served)) return zq::fail(std::move(*problem));
    return file;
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
