#include "zq_daemon_process/strict_json.hpp"

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/parse.hpp>
#include <set>
#include <vector>

namespace zq_daemon_process::strict_json {
namespace {

// Walks the document once only to find an object that repeats a key; the value itself is built by
// the ordinary parser afterwards.
struct DuplicateKeyFinder {
    constexpr static std::size_t max_object_size = std::size_t(-1);
    constexpr static std::size_t max_array_size = std::size_t(-1);
    constexpr static std::size_t max_key_size = std::size_t(-1);
    constexpr static std::size_t max_string_size = std::size_t(-1);

    std::vector<std::set<std::string>> keys;
    std::string partial;
    std::string duplicate;

    using ec_t = boost::system::error_code;
    bool on_document_begin(ec_t&) { return true; }
    bool on_document_end(ec_t&) { return true; }
    bool on_object_begin(ec_t&) {
        keys.emplace_back();
        return true;
    }
    bool on_object_end(std::size_t, ec_t&) {
        keys.pop_back();
        return true;
    }
    bool on_array_begin(ec_t&) { return true; }
    bool on_array_end(std::size_t, ec_t&) { return true; }
    bool on_key_part(boost::json::string_view s, std::size_t, ec_t&) {
        partial.append(s.data(), s.size());
        return true;
    }
    bool on_key(boost::json::string_view s, std::size_t, ec_t& ec) {
        partial.append(s.data(), s.size());
        std::string key = std::move(partial);
        partial.clear();
        if (!keys.back().insert(key).second) {
            duplicate = key;
            ec = boost::json::error::syntax;
            return false;
        }
        return true;
    }
    bool on_string_part(boost::json::string_view, std::size_t, ec_t&) { return true; }
    bool on_string(boost::json::string_view, std::size_t, ec_t&) { return true; }
    bool on_number_part(boost::json::string_view, ec_t&) { return true; }
    bool on_int64(std::int64_t, boost::json::string_view, ec_t&) { return true; }
    bool on_uint64(std::uint64_t, boost::json::string_view, ec_t&) { return true; }
    bool on_double(double, boost::json::string_view, ec_t&) { return true; }
    bool on_bool(bool, ec_t&) { return true; }
    bool on_null(ec_t&) { return true; }
    bool on_comment_part(boost::json::string_view, ec_t&) { return true; }
    bool on_comment(boost::json::string_view, ec_t&) { return true; }
};

}  // namespace

zq::Result<boost::json::value, std::string> parse(std::string_view text) {
    boost::system::error_code ec;
    boost::json::value v =
        boost::json::parse(boost::json::string_view(text.data(), text.size()), ec);
    if (ec) return zq::fail(ec.message());
    boost::json::basic_parser<DuplicateKeyFinder> finder(boost::json::parse_options{});
    finder.write_some(false, text.data(), text.size(), ec);
    if (!finder.handler().duplicate.empty()) {
        return zq::fail("duplicate field `" + finder.handler().duplicate + "`");
    }
    return v;
}

zq::Result<std::uint64_t, std::string> read_unsigned(const boost::json::object& obj,
                                                     std::string_view key, std::uint64_t max,
                                                     std::string_view type_name) {
    auto it = obj.find(boost::json::string_view(key.data(), key.size()));
    if (it == obj.end()) return zq::fail("missing field `" + std::string(key) + "`");
    const auto& v = it->value();
    std::uint64_t n = 0;
    if (v.is_uint64()) {
        n = v.get_uint64();
    } else if (v.is_int64()) {
        if (v.get_int64() < 0) {
            return zq::fail("invalid value: integer `" + std::to_string(v.get_int64()) +
                            "`, expected " + std::string(type_name) + " for field `" +
                            std::string(key) + "`");
        }
        n = static_cast<std::uint64_t>(v.get_int64());
    } else {
        return zq::fail("invalid type for field `" + std::string(key) + "`, expected " +
                        std::string(type_name));
    }
    if (n > max) {
        return zq::fail("invalid value: integer `" + std::to_string(n) + "`, expected " +
                        std::string(type_name) + " for field `" + std::string(key) + "`");
    }
    return n;
}

zq::Result<std::string, std::string> read_string(const boost::json::object& obj,
                                                 std::string_view key) {
    auto it = obj.find(boost::json::string_view(key.data(), key.size()));
    if (it == obj.end()) return zq::fail("missing field `" + std::string(key) + "`");
    if (!it->value().is_string()) {
        return zq::fail("invalid type for field `" + std::string(key) + "`, expected a string");
    }
    return std::string(it->value().get_string());
}

zq::Result<std::optional<std::string>, std::string> read_optional_string(
    const boost::json::object& obj, std::string_view key) {
    auto it = obj.find(boost::json::string_view(key.data(), key.size()));
    if (it == obj.end()) return std::optional<std::string>{};
    if (!it->value().is_string()) {
        return zq::fail("invalid type for field `" + std::string(key) + "`, expected a string");
    }
    return std::optional<std::string>(std::string(it->value().get_string()));
}

}  // namespace zq_daemon_process::strict_json
