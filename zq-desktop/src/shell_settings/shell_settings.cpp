#include "zq_desktop/shell_settings/shell_settings.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/json.hpp>
#include <functional>
#include <zq_json/document.hpp>
#include <zq_platform/small_file.hpp>

namespace zq_desktop::shell_settings {

namespace json = boost::json;

namespace {

// Every reader reports errors as text; the first one ends the parse.
struct Failure {
    std::string text;
};

std::string kind_of(const json::value& v) {
    switch (v.kind()) {
        case json::kind::null:
            return "null";
        case json::kind::bool_:
            return "a boolean";
        case json::kind::string:
            return "a string";
        case json::kind::array:
            return "a sequence";
        case json::kind::object:
            return "a map";
        default:
            return "a number";
    }
}

[[noreturn]] void wrong_type(const json::value& v, const char* expected) {
    throw Failure{"invalid type: " + kind_of(v) + ", expected " + expected};
}

bool read_bool(const json::value& v) {
    if (!v.is_bool()) wrong_type(v, "a boolean");
    return v.as_bool();
}

// The daemon record's enumeration readers, applied to a JSON value.
template <class E>
E read_enum(const json::value& v, zq::Result<E, std::string> (*reader)(std::string_view),
            const char* what) {
    if (!v.is_string()) wrong_type(v, what);
    auto value = reader(std::string_view(v.as_string()));
    if (!value) throw Failure{std::move(value).error()};
    return *value;
}

using FieldReader = std::function<void(const json::value&)>;
struct FieldSpec {
    const char* name;
    FieldReader read;
};

// A record as an object (any order, unknown members skipped, a repeated member refused) or as a
// positional array (missing trailing elements keep their defaults).
void read_record(const json::value& v, const std::string& pointer,
                 const std::vector<std::string>& repeated, std::vector<FieldSpec> fields,
                 const char* what) {
    if (v.is_array()) {
        const auto& arr = v.as_array();
        if (arr.size() > fields.size())
            throw Failure{"invalid length " + std::to_string(arr.size()) + ", expected " + what +
                          " with " + std::to_string(fields.size()) + " elements"};
        for (size_t i = 0; i < arr.size(); ++i) fields[i].read(arr[i]);
        return;
    }
    if (!v.is_object()) wrong_type(v, what);
    for (const auto& field : fields) {
        std::string member = pointer;
        zq_json::append_pointer_token(member, field.name);
        if (std::find(repeated.begin(), repeated.end(), member) != repeated.end())
            throw Failure{std::string("duplicate field `") + field.name + "`"};
        if (auto* value = v.as_object().if_contains(field.name)) field.read(*value);
    }
}

}  // namespace

zq::Result<StoredSettings, std::string> parse_stored_settings(std::string_view text) {
    auto doc = zq_json::parse_document(text);
    if (!doc) return zq::fail(doc.error());
    StoredSettings s;
    const auto& rep = doc->repeated;
    try {
        read_record(
            doc->root, "", rep,
            {{"general",
              [&](const json::value& v) {
                  read_record(
                      v, "/general", rep,
                      {{"auto_start", [&](auto& x) { s.general.auto_start = read_bool(x); }},
                       {"startup_mode",
                        [&](auto& x) {
                            s.general.startup_mode = read_enum(
                                x, &zq_daemon_contract::read_startup_mode, "enum StartupMode");
                        }},
                       {"language",
                        [&](const json::value& x) {
                            if (x.is_null())
                                s.general.language.reset();
                            else if (x.is_string())
                                s.general.language = std::string(x.as_string());
                            else
                                wrong_type(x, "a string");
                        }}},
                      "struct StoredGeneralSettings");
              }},
             {"sync",
              [&](const json::value& v) {
                  read_record(
                      v, "/sync", rep,
                      {{"sync_enabled", [&](auto& x) { s.sync.sync_enabled = read_bool(x); }}},
                      "struct StoredSyncSettings");
              }},
             {"quick_panel",
              [&](const json::value& v) {
                  read_record(v, "/quick_panel", rep,
                              {{"enabled", [&](auto& x) { s.quick_panel.enabled = read_bool(x); }},
                               {"position",
                                [&](auto& x) {
                                    s.quick_panel.position =
                                        read_enum(x, &zq_daemon_contract::read_quick_panel_position,
                                                  "enum QuickPanelPosition");
                                }},
                               {"double_tap_modifier",
                                [&](auto& x) {
                                    s.quick_panel.double_tap_modifier = read_enum(
                                        x,
                                        &zq_daemon_contract::read_quick_panel_double_tap_modifier,
                                        "enum QuickPanelDoubleTapModifier");
                                }}},
                              "struct StoredQuickPanelSettings");
              }},
             {"keyboard_shortcuts",
              [&](const json::value& v) {
                  if (!v.is_object()) wrong_type(v, "a map");
                  // Boost.JSON keeps the last of repeated keys: a later action id replaces the
                  // earlier one, as intended for this map.
                  auto map = zq_daemon_contract::read_keyboard_shortcuts(v);
                  if (!map) throw Failure{std::move(map).error()};
                  s.keyboard_shortcuts = std::move(*map);
              }}},
            "struct StoredSettings");
    } catch (const Failure& f) {
        return zq::fail(f.text);
    }
    return s;
}

StartupSettings to_startup(const StoredSettings& s) {
    StartupSettings out;
    out.language = s.general.language.value_or("");
    out.auto_start = s.general.auto_start;
    out.start_hidden = s.general.startup_mode != StartupMode::Normal;
    out.silent_start = s.general.startup_mode == StartupMode::Silent;
    out.sync_enabled = s.sync.sync_enabled;
    out.enabled = s.quick_panel.enabled;
    out.position = s.quick_panel.position;
    out.double_tap_modifier = s.quick_panel.double_tap_modifier;
    out.keyboard_shortcuts = s.keyboard_shortcuts;
    return out;
}

zq::Result<StartupSettings, std::string> read_shell_settings(const std::filesystem::path& path) {
    auto text = zq_platform::read_small_file(path, zq_platform::kSettingsFileLimit);
    if (!text) {
        if (text.error().fault == zq_platform::SmallFileFault::missing) return StartupSettings{};
        return zq::fail("failed to read " + path.string() + ": " + text.error().message());
    }
    auto stored = parse_stored_settings(*text);
    if (!stored) return zq::fail(std::move(stored).error());
    return to_startup(*stored);
}

boost::asio::awaitable<zq::Result<StartupSettings, std::string>> load_shell_settings(
    boost::asio::thread_pool& blocking, std::filesystem::path path) {
    // A plain function, not a coroutine: GCC 12 mishandles a coroutine parameter moved into a
    // lambda inside the co_await expression.
    return boost::asio::co_spawn(
        blocking.get_executor(),
        [path = std::move(
             path)]() -> boost::asio::awaitable<zq::Result<StartupSettings, std::string>> {
            co_return read_shell_settings(path);
        },
        boost::asio::use_awaitable);
}

}  // namespace zq_desktop::shell_settings
