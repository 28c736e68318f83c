#include <boost/algorithm/string.hpp>

#include "routes.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace {

std::vector<std::string> split_list(const std::optional<std::string>& text) {
    std::vector<std::string> out;
    if (!text || text->empty()) return out;
    boost::split(out, *text, [](char c) { return c == ','; });
    return out;
}

bool contains_text(const json::value& list, const std::string& wanted) {
    if (!list.is_array()) return false;
    for (const auto& item : list.as_array())
        if (item.is_string() && item.as_string() == wanted) return true;
    return false;
}

bool matches(const json::object& item, const Request& request) {
    if (auto query = request.query_param("query"); query && !query->empty()) {
        auto* preview = item.if_contains("textPreview");
        if (!preview || !preview->is_string()) return false;
        if (!boost::icontains(std::string(preview->as_string()), *query)) return false;
    }
    if (auto types = split_list(request.query_param("contentTypes")); !types.empty()) {
        auto* type = item.if_contains("contentType");
        if (!type || !type->is_string()) return false;
        if (std::find(types.begin(), types.end(), std::string(type->as_string())) == types.end())
            return false;
    }
    for (const auto& tag : split_list(request.query_param("tags"))) {
        auto* tags = item.if_contains("tags");
        if (!tags || !contains_text(*tags, tag)) return false;
    }
    if (auto devices = split_list(request.query_param("sourceDevices")); !devices.empty()) {
        auto* device = item.if_contains("sourceDevice");
        if (!device || !device->is_string()) return false;
        if (std::find(devices.begin(), devices.end(), std::string(device->as_string())) ==
            devices.end())
            return false;
    }
    return true;
}

std::optional<std::uint64_t> number_param(const Request& request, std::string_view name) {
    auto text = request.query_param(name);
    if (!text) return std::nullopt;
    try {
        std::size_t used = 0;
        auto value = std::stoull(*text, &used);
        if (used != text->size()) return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

void register_search_routes(Routes& routes, State& state) {
    state.area("search.items") = json::array();
    state.area("search.state") = "ready";

    routes.add("GET", "/search/query", Auth::Session,
               [](State& state, const Request& request, const Params&) {
                   auto limit = number_param(request, "limit");
                   auto offset = number_param(request, "offset");
                   if (!request.query_param("query") || !limit || !offset)
                       return bad_request("query, limit and offset are required");
                   json::array found;
                   const auto& items = state.area("search.items");
                   if (items.is_array())
                       for (const auto& item : items.as_array())
                           if (item.is_object() && matches(item.as_object(), request))
                               found.push_back(item);
                   json::array page;
                   for (std::size_t i = *offset; i < found.size() && page.size() < *limit; ++i)
                       page.push_back(found[i]);
                   json::object data;
                   data["items"] = std::move(page);
                   data["total"] = found.size();
                   data["hasMore"] = *offset + *limit < found.size();
                   data["state"] = state.area("search.state");
                   return envelope(std::move(data));
               });
}

}  // namespace fake_daemon
