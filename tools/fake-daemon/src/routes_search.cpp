#include <algorithm>
#include <array>
#include <boost/algorithm/string.hpp>
#include <ctime>
#include <functional>
#include <string_view>

#include "history.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace {

std::vector<std::string> split_list(const Request& request, std::string_view name) {
    std::vector<std::string> out;
    auto range = request.query_params.equal_range(std::string(name));
    for (auto it = range.first; it != range.second; ++it) {
        std::vector<std::string> parts;
        boost::split(parts, it->second, [](char c) { return c == ','; });
        for (auto& part : parts) {
            boost::trim(part);
            if (!part.empty()) out.push_back(part);
        }
    }
    return out;
}

bool contains_text(const json::value& list, const std::string& wanted) {
    if (!list.is_array()) return false;
    return std::ranges::any_of(list.as_array(), [&](const json::value& item) {
        return item.is_string() && item.as_string() == wanted;
    });
}

const json::value& get(const json::object& object, std::string_view key) {
    static const json::value none;
    auto* value = object.if_contains(key);
    return value ? *value : none;
}

bool in(const std::vector<std::string>& list, const json::value& value) {
    return value.is_string() &&
           std::find(list.begin(), list.end(), std::string(value.as_string())) != list.end();
}

// The start of the preset's range in ms, local midnight based; nothing for "all_time".
std::optional<std::int64_t> time_floor(const std::string& preset, std::int64_t now) {
    std::time_t seconds = now / 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    std::int64_t midnight = static_cast<std::int64_t>(std::mktime(&local)) * 1000;
    constexpr std::int64_t day = 86'400'000;
    if (preset == "today") return midnight;
    if (preset == "yesterday") return midnight - day;
    if (preset == "last_7d") return now - 7 * day;
    if (preset == "last_30d") return now - 30 * day;
    if (preset == "this_week") return midnight - ((local.tm_wday + 6) % 7) * day;
    if (preset == "this_month") return midnight - (local.tm_mday - 1) * day;
    return std::nullopt;
}

// The keyword, trimmed; empty when the query has none.
std::string keyword_of(const Request& request) {
    auto query = request.query_param("query");
    return query ? boost::trim_copy(*query) : std::string();
}

// Whether `text` holds `keyword` (not empty), ASCII letters in either case: one pass over the
// text, which may be a whole 32 MiB copy.
bool holds_keyword(std::string_view text, std::string_view keyword) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    std::string folded(keyword.size(), '\0');
    std::transform(keyword.begin(), keyword.end(), folded.begin(), fold);
    const std::boyer_moore_horspool_searcher searcher(
        folded.begin(), folded.end(), [&](char c) { return std::hash<char>()(fold(c)); },
        [&](char a, char b) { return fold(a) == fold(b); });
    return std::search(text.begin(), text.end(), searcher) != text.end();
}

// A hit's file names, each after a line break.
std::string file_names_of(const json::object& hit) {
    std::string names;
    if (get(hit, "fileNames").is_array())
        for (const auto& name : get(hit, "fileNames").as_array())
            if (name.is_string()) names += "\n" + std::string(name.as_string());
    return names;
}

bool matches_extensions(const json::object& hit, const Request& request) {
    auto extensions = split_list(request, "extensions");
    if (extensions.empty()) return true;
    return std::ranges::any_of(extensions, [&](const std::string& ext) {
        return contains_text(get(hit, "fileExtensions"), ext);
    });
}

// The filters a hit answers without the entry's content: types, tags, devices and time.
bool matches_facets(const json::object& hit, const Request& request, std::int64_t now) {
    if (auto types = split_list(request, "contentTypes");
        !types.empty() && !in(types, get(hit, "contentType")))
        return false;
    // Several tags are alternatives: any one of them matches.
    if (auto tags = split_list(request, "tags"); !tags.empty()) {
        bool any = false;
        for (const auto& tag : tags) any = any || contains_text(get(hit, "tags"), tag);
        if (!any) return false;
    }
    if (auto devices = split_list(request, "sourceDevices");
        !devices.empty() && !in(devices, get(hit, "sourceDevice")))
        return false;
    if (auto preset = request.query_param("timePreset")) {
        auto floor = time_floor(*preset, now);
        auto& stamp = get(hit, "activeTimeMs");
        auto time = stamp.is_number() ? stamp.to_number<std::int64_t>() : 0;
        if (floor && time < *floor) return false;
        if (*preset == "yesterday" && floor && time >= *floor + 86'400'000) return false;
    }
    return true;
}

// A hit given whole (the extra hits tests script): its text is its preview.
bool matches(const json::object& hit, const Request& request, std::int64_t now) {
    if (!matches_facets(hit, request, now) || !matches_extensions(hit, request)) return false;
    const auto keyword = keyword_of(request);
    if (keyword.empty()) return true;
    std::string haystack;
    if (auto* preview = hit.if_contains("textPreview"); preview && preview->is_string())
        haystack = std::string(preview->as_string());
    return holds_keyword(haystack + file_names_of(hit), keyword);
}

// An entry of the history: the keyword is looked for in a text's whole text and in a file
// list's file names, and the extensions in the file names; that content is read (from the store,
// as the local daemon keeps it) only for an entry the other filters keep.
bool entry_matches(State& state, const json::object& record, const Request& request,
                   std::int64_t now) {
    auto hit = search_hit_facets(record);
    if (!matches_facets(hit, request, now)) return false;
    const auto keyword = keyword_of(request);
    const bool by_extension = !split_list(request, "extensions").empty();
    if (keyword.empty() && !by_extension) return true;
    const std::string type(get(hit, "contentType").as_string());
    if (type != "text" && type != "html" && type != "file") return false;
    if (type == "file") {
        hit = search_hit(state, record);
        return matches_extensions(hit, request) &&
               (keyword.empty() || holds_keyword(file_names_of(hit), keyword));
    }
    if (by_extension) return false;  // a text names no file
    bool found = false;
    read_entry_text(state, record,
                    [&](std::string_view text) { found = holds_keyword(text, keyword); });
    return found;
}

bool filtered(const Request& request) {
    auto query = request.query_param("query");
    if (query && !boost::trim_copy(*query).empty()) return true;
    constexpr std::array<std::string_view, 5> kFilters{"contentTypes", "tags", "sourceDevices",
                                                       "extensions", "timePreset"};
    return std::ranges::any_of(
        kFilters, [&](std::string_view name) { return request.query_param(name).has_value(); });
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

Response locked() {
    return error_reply(423, "ENCRYPTION_NOT_READY", "the encryption session is locked");
}

}  // namespace

void register_search_routes(Routes& routes, State& state) {
    // Extra hits served after the history's own, for tests that only need search answers.
    state.area("search.items") = json::array();
    state.area("search.state") = "ready";

    routes.add("GET", "/search/query", Auth::Session,
               [](State& state, const Request& request, const Params&) {
                   if (!request.query_param("query")) return bad_request("query is required");
                   auto limit = number_param(request, "limit").value_or(50);
                   auto offset = number_param(request, "offset").value_or(0);
                   if (encryption_locked(state)) return locked();
                   const bool degraded = state.area("search.state") == "degraded";
                   if (degraded && filtered(request))
                       return error_reply(503, "SERVICE_UNAVAILABLE",
                                          "the search index is rebuilding");
                   auto now = now_ms();
                   // The entries found, then the extra hits; only the page's hits are made whole.
                   std::vector<const json::object*> found;
                   std::size_t entries_found = 0;
                   for (const auto& item : history_entries(state))
                       if (item.is_object() && entry_matches(state, item.as_object(), request, now))
                           found.push_back(&item.as_object());
                   entries_found = found.size();
                   if (auto& extra = state.area("search.items"); extra.is_array())
                       for (const auto& item : extra.as_array())
                           if (item.is_object() && matches(item.as_object(), request, now))
                               found.push_back(&item.as_object());
                   json::array page;
                   for (std::size_t i = offset; i < found.size() && page.size() < limit; ++i)
                       page.push_back(i < entries_found ? search_hit(state, *found[i]) : *found[i]);
                   json::object data;
                   data["items"] = std::move(page);
                   data["total"] = found.size();
                   data["hasMore"] = offset + limit < found.size();
                   data["state"] = degraded ? "degraded" : "ready";
                   return envelope(std::move(data));
               });
    routes.add(
        "GET", "/search/tags", Auth::Session, [](State& state, const Request&, const Params&) {
            if (encryption_locked(state)) return locked();
            std::map<std::string, std::pair<std::uint64_t, bool>> counts;
            for (auto id : {"link", "code", "favorited", "image", "directory"})
                counts[id] = {0, true};
            for (const auto& item : history_entries(state)) {
                if (!item.is_object()) continue;
                auto hit = search_hit_facets(item.as_object());
                for (const auto& tag : hit.at("tags").as_array())
                    if (tag.is_string()) {
                        auto& entry = counts[std::string(tag.as_string())];
                        ++entry.first;
                    }
            }
            json::array tags;
            for (const auto& [id, entry] : counts) {
                bool builtin = id == "link" || id == "code" || id == "favorited" || id == "image" ||
                               id == "directory";
                tags.push_back(
                    json::object{{"tagId", id}, {"count", entry.first}, {"isBuiltin", builtin}});
            }
            return envelope(std::move(tags));
        });
}

}  // namespace fake_daemon
