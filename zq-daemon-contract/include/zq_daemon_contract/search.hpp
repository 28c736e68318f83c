#pragma once
// GET "/search/query": its parameters and its reply records. Category, tag and state texts are
// kept as received.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <zq_json/traits.hpp>

#include "zq_daemon_contract/detail/described.hpp"

namespace zq_daemon_contract {

struct SearchQueryParams {
    std::string query;
    std::uint32_t limit = 0;
    std::uint32_t offset = 0;
    std::optional<std::string> operator_;  // `operator` on the wire
    std::optional<std::string> time_preset;
    std::optional<std::int64_t> from_ms;
    std::optional<std::int64_t> to_ms;
    std::vector<std::string> content_types;
    std::vector<std::string> tags;
    std::vector<std::string> extensions;
    std::vector<std::string> source_devices;
};

// The name/value pairs of the URL query, in order: query, limit and offset always; the optional
// ones only when present; each list only when not empty, its items joined with ",".
std::vector<std::pair<std::string, std::string>> search_query_pairs(const SearchQueryParams& p);

struct SearchResultDto {
    std::string entry_id;
    std::string content_type;
    std::int64_t active_time_ms = 0;
    std::vector<std::string> tags;
    std::optional<std::string> text_preview;
    std::optional<std::int64_t> char_count;
    std::string mime_type;
    std::vector<std::string> file_extensions;
    std::vector<std::string> file_names;
    std::vector<std::string> file_paths;
    std::vector<std::string> link_urls;
    std::optional<std::string> source_device;
    std::optional<std::string> payload_state;
    friend bool operator==(const SearchResultDto&, const SearchResultDto&) = default;
};
BOOST_DESCRIBE_STRUCT(SearchResultDto, (),
                      (entry_id, content_type, active_time_ms, tags, text_preview, char_count,
                       mime_type, file_extensions, file_names, file_paths, link_urls, source_device,
                       payload_state))

struct SearchQueryResultDto {
    std::vector<SearchResultDto> items;
    std::uint32_t total = 0;
    bool has_more = false;
    std::string state;
    friend bool operator==(const SearchQueryResultDto&, const SearchQueryResultDto&) = default;
};
BOOST_DESCRIBE_STRUCT(SearchQueryResultDto, (), (items, total, has_more, state))

}  // namespace zq_daemon_contract

ZQ_CONTRACT_RECORD(SearchResultDto, "zq_daemon_contract::api::dto::search")
ZQ_CONTRACT_RECORD(SearchQueryResultDto, "zq_daemon_contract::api::dto::search")
