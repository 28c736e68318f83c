#include "update_scheduler/store_file.hpp"

#include <boost/json.hpp>
#include <fstream>
#include <sstream>
#include <zq_observability/log.hpp>
#include <zq_platform/atomic_write.hpp>

namespace zq_shell::update_scheduler {

namespace json = boost::json;
namespace log = zq_observability::log;

namespace {

void write_pretty(std::string& out, const json::value& v, int depth) {
    const std::string pad(static_cast<std::size_t>(depth + 1) * 2, ' ');
    const std::string close(static_cast<std::size_t>(depth) * 2, ' ');
    if (v.is_object() && !v.get_object().empty()) {
        out += "{\n";
        std::size_t i = 0;
        for (const auto& member : v.get_object()) {
            out += pad + json::serialize(json::value(member.key())) + ": ";
            write_pretty(out, member.value(), depth + 1);
            out += ++i < v.get_object().size() ? ",\n" : "\n";
        }
        out += close + "}";
    } else if (v.is_array() && !v.get_array().empty()) {
        out += "[\n";
        std::size_t i = 0;
        for (const auto& element : v.get_array()) {
            out += pad;
            write_pretty(out, element, depth + 1);
            out += ++i < v.get_array().size() ? ",\n" : "\n";
        }
        out += close + "]";
    } else {
        out += json::serialize(v);
    }
}

}  // namespace

std::string pretty_store_text(const json::object& object) {
    std::string out;
    write_pretty(out, object, 0);
    return out;
}

zq::Status<std::string> save_store_file(const std::filesystem::path& path,
                                        const json::object& object) {
    std::error_code ec;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) return zq::fail(ec.message() + ": " + path.parent_path().string());
    }
    auto written = zq_platform::write_file_atomically(path, pretty_store_text(object));
    if (!written)
        return zq::fail(written.error().error.message() + ": " + written.error().path.string());
    return zq::ok();
}

void warn_corrupted_store(const std::filesystem::path& path, std::string_view target,
                          std::string_view error) {
    log::warn(target, "corrupted " + path.filename().string() + "; treating as empty",
              {{"error", std::string(error)}, {"path", path}});
}

std::optional<json::object> load_store_file(const std::filesystem::path& path,
                                            std::string_view target) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !ec) return std::nullopt;
    auto unreadable = [&](std::string error) {
        log::warn(target, "failed to read " + path.filename().string() + "; treating as empty",
                  {{"error", std::move(error)}, {"path", path}});
        return std::nullopt;
    };
    if (ec) return unreadable(ec.message());
    if (std::filesystem::is_directory(path, ec)) return unreadable("is a directory");
    std::ifstream in(path, std::ios::binary);
    if (!in) return unreadable("could not be opened");
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return unreadable("could not be read");
    const auto text = buffer.str();
    if (text.empty()) return std::nullopt;
    boost::system::error_code parse_error;
    auto value = json::parse(text, parse_error);
    if (parse_error || !value.is_object()) {
        warn_corrupted_store(path, target,
                             parse_error ? parse_error.message() : "expected a JSON object");
        return std::nullopt;
    }
    return std::move(value.as_object());
}

}  // namespace zq_shell::update_scheduler
