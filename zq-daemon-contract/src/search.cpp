#include "zq_daemon_contract/search.hpp"

namespace zq_daemon_contract {

namespace {

void add_list(std::vector<std::pair<std::string, std::string>>& out, const char* name,
              const std::vector<std::string>& items) {
    if (items.empty()) return;
    std::string joined;
    for (const auto& item : items) {
        if (!joined.empty()) joined.push_back(',');
        joined += item;
    }
    out.emplace_back(name, std::move(joined));
}

}  // namespace

std::vector<std::pair<std::string, std::string>> search_query_pairs(const SearchQueryParams& p) {
    std::vector<std::pair<std::string, std::string>> out;
    out.emplace_back("query", p.query);
    out.emplace_back("limit", std::to_string(p.limit));
    out.emplace_back("offset", std::to_string(p.offset));
    if (p.operator_) out.emplace_back("operator", *p.operator_);
    if (p.time_preset) out.emplace_back("timePreset", *p.time_preset);
    if (p.from_ms) out.emplace_back("fromMs", std::to_string(*p.from_ms));
    if (p.to_ms) out.emplace_back("toMs", std::to_string(*p.to_ms));
    add_list(out, "contentTypes", p.content_types);
    add_list(out, "tags", p.tags);
    add_list(out, "extensions", p.extensions);
    add_list(out, "sourceDevices", p.source_devices);
    return out;
}

}  // namespace zq_daemon_contract
