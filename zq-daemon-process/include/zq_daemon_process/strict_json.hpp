#pragma once
// Strict reading of the daemon's small JSON records: the whole text must be one JSON value (white
// space around it allowed), and an object that names a key twice is malformed.

#include <boost/json/value.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <zq/result.hpp>

namespace zq_daemon_process::strict_json {

zq::Result<boost::json::value, std::string> parse(std::string_view text);

// Member readers for flat records; each error names the field the way the record readers report it.
zq::Result<std::uint64_t, std::string> read_unsigned(const boost::json::object& obj,
                                                     std::string_view key, std::uint64_t max,
                                                     std::string_view type_name);
zq::Result<std::string, std::string> read_string(const boost::json::object& obj,
                                                 std::string_view key);
// Absent key: nullopt. Present but not a string: error.
zq::Result<std::optional<std::string>, std::string> read_optional_string(
    const boost::json::object& obj, std::string_view key);

}  // namespace zq_daemon_process::strict_json
