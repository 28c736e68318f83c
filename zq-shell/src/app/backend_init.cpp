#include <unistd.h>

#include <algorithm>
#include <boost/json.hpp>
#include <map>
#include <optional>
#include <zq_desktop/shell_settings/settings_file.hpp>
#include <zq_json/document.hpp>
#include <zq_observability/log.hpp>
#include <zq_platform/atomic_write.hpp>
#include <zq_platform/device_id.hpp>
#include <zq_platform/private_files.hpp>
#include <zq_platform/small_file.hpp>

#include "app/shell.hpp"
#include "updater/install.hpp"
#include "updater/scheduler_setup.hpp"

namespace zq_shell::app {

namespace log = zq_observability::log;
namespace json = boost::json;
constexpr std::string_view kRun = "zq_shell::run";

namespace {

// Indented JSON: two spaces a level, object keys in ascending order, no trailing newline. Numbers
// keep the text they were read with: the members are the daemon's and the user's, not ours to
// round.
void write_sorted(std::string& out, const json::value& v, int depth, const std::string& pointer,
                  const std::map<std::string, std::string>& number_text) {
    const std::string pad(static_cast<size_t>(depth + 1) * 2, ' ');
    const std::string close_pad(static_cast<size_t>(depth) * 2, ' ');
    if (v.is_object()) {
        const auto& obj = v.as_object();
        if (obj.empty()) {
            out += "{}";
            return;
        }
        std::vector<std::string_view> keys;
        for (const auto& kv : obj) keys.push_back(kv.key());
        std::sort(keys.begin(), keys.end());
        out += "{\n";
        for (size_t i = 0; i < keys.size(); ++i) {
            out += pad + json::serialize(json::value(keys[i])) + ": ";
            std::string inner = pointer;
            zq_json::append_pointer_token(inner, keys[i]);
            write_sorted(out, obj.at(keys[i]), depth + 1, inner, number_text);
            out += i + 1 < keys.size() ? ",\n" : "\n";
        }
        out += close_pad + "}";
    } else if (v.is_array()) {
        const auto& arr = v.as_array();
        if (arr.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        for (size_t i = 0; i < arr.size(); ++i) {
            out += pad;
            std::string inner = pointer;
            zq_json::append_pointer_token(inner, std::to_string(i));
            write_sorted(out, arr[i], depth + 1, inner, number_text);
            out += i + 1 < arr.size() ? ",\n" : "\n";
        }
        out += close_pad + "]";
    } else if (auto written = number_text.find(pointer);
               v.is_number() && written != number_text.end()) {
        out += written->second;
    } else {
        out += json::serialize(v);
    }
}

}  // namespace

zq::Status<std::string> initialize_default_device_name(const std::filesystem::path& settings_path,
                                                       const std::string& name) {
    // A settings file kept elsewhere through a symbolic link stays there: the link is followed,
    // never replaced by a file of its own, also when what it names does not exist yet.
    auto resolved = zq_platform::final_link_target(settings_path);
    if (!resolved) return zq::fail(resolved.error().message() + ": " + settings_path.string());
    const std::filesystem::path target = std::move(resolved).value();
    const bool linked = target != settings_path;
    zq_json::Document document{json::object(), {}, {}};
    std::optional<std::string> read;
    if (auto text = zq_platform::read_small_file(target, zq_platform::kSettingsFileLimit)) {
        auto parsed = zq_json::parse_document(*text, {.keep_number_text = true});
        if (!parsed) return zq::fail(parsed.error());
        document = std::move(parsed).value();
        read = std::move(*text);
    } else if (text.error().fault != zq_platform::SmallFileFault::missing) {
        return zq::fail("failed to read " + settings_path.string() +
                        (linked ? " (a link to " + target.string() + ")" : std::string()) + ": " +
                        text.error().message());
    }
    json::value& root = document.root;
    if (!root.is_object()) return zq::fail(std::string("settings root must be a JSON object"));
    auto& object = root.as_object();
    if (!object.contains("general")) object["general"] = json::object();
    auto& general = object["general"];
    if (!general.is_object())
        return zq::fail(std::string("settings.general must be a JSON object"));

    // The file is the daemon's too: one it would not use is left as the user wrote it, unless the
    // device's name is all that keeps it from being used.
    std::optional<std::string> refused;
    if (read) {
        auto usable = zq_desktop::shell_settings::usable_settings_file(*read);
        if (!usable) refused = usable.error() + "; the file is left unchanged";
    }
    // Which of two copies of a member counts is not ours to guess, nor is dropping either.
    if (refused && !document.repeated.empty()) return zq::fail(*refused);
    if (auto* current = general.as_object().if_contains("device_name");
        current && current->is_string() && !current->as_string().empty()) {
        if (refused) return zq::fail(*refused);
        return zq::ok();
    }
    general.as_object()["device_name"] = name;

    std::string text;
    write_sorted(text, root, 0, std::string(), document.number_text);
    if (refused && !zq_desktop::shell_settings::usable_settings_file(text))
        return zq::fail(*refused);
    std::error_code ec;
    if (linked) {
        // The link's owner chose where the file lives; a folder that is not there is not ours
        // to make up.
        if (!std::filesystem::is_directory(target.parent_path(), ec))
            return zq::fail(settings_path.string() + " links to " + target.string() +
                            ", whose folder does not exist; nothing is written");
    } else {
        ec = zq_platform::create_private_folders(target.parent_path());
        if (ec) return zq::fail(ec.message());
    }
    auto written = zq_platform::write_file_atomically(target, text);
    if (!written)
        return zq::fail(written.error().error.message() + ": " + written.error().path.string());
    return zq::ok();
}

void initialize_backend(Shell& shell) {
    log::info(kRun, "Starting backend initialization");
    auto named = initialize_default_device_name(shell.runtime->settings_path(),
                                                zq_platform::computer_name());
    if (!named) log::warn(kRun, "Failed to initialize default device name: " + named.error());
    log::info(kRun, "[Startup] Backend startup tasks completed");
    spawn_cold_launch(shell);

    updater::sweep_interrupted_installs();
    auto notify = updater::install_notify_context(shell);
    updater::start_update_scheduler(shell, std::move(notify));
}

}  // namespace zq_shell::app
