#include <unistd.h>

#include <algorithm>
#include <boost/json.hpp>
#include <fstream>
#include <map>
#include <sstream>
#include <zq_observability/log.hpp>
#include <zq_platform/atomic_write.hpp>

#include "app/shell.hpp"
#include "updater/scheduler_setup.hpp"

namespace zq_shell::app {

namespace log = zq_observability::log;
namespace json = boost::json;
constexpr std::string_view kRun = "zq_shell::run";

namespace {

// Indented JSON: two spaces a level, object keys in ascending order, no trailing newline.
void write_sorted(std::string& out, const json::value& v, int depth) {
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
            write_sorted(out, obj.at(keys[i]), depth + 1);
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
            write_sorted(out, arr[i], depth + 1);
            out += i + 1 < arr.size() ? ",\n" : "\n";
        }
        out += close_pad + "]";
    } else {
        out += json::serialize(v);
    }
}

std::string computer_name() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace

zq::Status<std::string> initialize_default_device_name(const std::filesystem::path& settings_path,
                                                       const std::string& name) {
    json::value root = json::object();
    std::error_code ec;
    if (std::filesystem::exists(settings_path, ec)) {
        std::ifstream in(settings_path, std::ios::binary);
        if (!in) return zq::fail("failed to read " + settings_path.string());
        std::ostringstream buffer;
        buffer << in.rdbuf();
        boost::system::error_code parse_error;
        root = json::parse(buffer.str(), parse_error);
        if (parse_error) return zq::fail(parse_error.message());
    } else if (ec) {
        return zq::fail(ec.message());
    }
    if (!root.is_object()) return zq::fail(std::string("settings root must be a JSON object"));
    auto& object = root.as_object();
    if (!object.contains("general")) object["general"] = json::object();
    auto& general = object["general"];
    if (!general.is_object())
        return zq::fail(std::string("settings.general must be a JSON object"));
    if (auto* current = general.as_object().if_contains("device_name");
        current && current->is_string() && !current->as_string().empty())
        return zq::ok();
    general.as_object()["device_name"] = name;

    std::string text;
    write_sorted(text, root, 0);
    std::filesystem::create_directories(settings_path.parent_path(), ec);
    if (ec) return zq::fail(ec.message());
    auto written = zq_platform::write_file_atomically(settings_path, text);
    if (!written)
        return zq::fail(written.error().error.message() + ": " + written.error().path.string());
    return zq::ok();
}

void initialize_backend(Shell& shell) {
    log::info(kRun, "Starting backend initialization");
    auto named = initialize_default_device_name(shell.runtime->settings_path(), computer_name());
    if (!named) log::warn(kRun, "Failed to initialize default device name: " + named.error());
    log::info(kRun, "[Startup] Backend startup tasks completed");
    spawn_cold_launch(shell);

    auto notify = updater::install_notify_context(shell);
    updater::start_update_scheduler(shell, std::move(notify));
}

}  // namespace zq_shell::app
