#include <algorithm>
#include <array>
#include <boost/algorithm/string.hpp>
#include <cstring>
#include <ctime>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "history.hpp"
#include "persistence.hpp"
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

// A keyword, looked for with ASCII letters in either case, in one pass over each text (a whole
// 32 MiB copy may be one).
class Keyword {
  public:
    explicit Keyword(std::string_view keyword) : folded_(keyword) {
        std::ranges::transform(folded_, folded_.begin(), fold);
    }
    bool in(std::string_view text) const {
        const auto size = folded_.size();
        if (size == 0 || size > text.size()) return false;
        const char first = folded_.front();
        const char upper =
            first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first;
        const char* const last = text.data() + (text.size() - size);
        // Where each form of the first letter occurs next, searched again only once passed.
        const char* next_lower = nullptr;
        const char* next_upper = upper == first ? last + 1 : nullptr;
        auto next = [&](const char*& cached, char c, const char* from) {
            if (!cached || cached < from) {
                const auto* found = std::memchr(from, c, static_cast<std::size_t>(last - from) + 1);
                cached = found ? static_cast<const char*>(found) : last + 1;
            }
            return cached;
        };
        for (const char* at = text.data(); at <= last; ++at) {
            at = std::min(next(next_lower, first, at), next(next_upper, upper, at));
            if (at > last) return false;
            if (std::equal(folded_.begin() + 1, folded_.end(), at + 1,
                           [](char want, char got) { return want == fold(got); }))
                return true;
        }
        return false;
    }

    // Looks for it across the pieces of one text, read in order: it may straddle two.
    class Scan {
      public:
        explicit Scan(const Keyword& keyword) : keyword_(&keyword) {}
        bool feed(std::string_view piece) {
            const auto reach = keyword_->folded_.size() - 1;
            if (keyword_->in(tail_ + std::string(piece.substr(0, reach))) || keyword_->in(piece))
                return true;
            // What the next piece may complete: the last bytes read, short of the keyword.
            tail_ += piece.substr(piece.size() - std::min(reach, piece.size()));
            if (tail_.size() > reach) tail_.erase(0, tail_.size() - reach);
            return false;
        }

      private:
        const Keyword* keyword_;
        std::string tail_;
    };

  private:
    static char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
    std::string folded_;
};

// A hit's file names, each after a line break.
std::string file_names_of(const json::object& hit) {
    std::string names;
    if (get(hit, "fileNames").is_array())
        for (const auto& name : get(hit, "fileNames").as_array())
            if (name.is_string()) names += "\n" + std::string(name.as_string());
    return names;
}

// One query's filters, read once from the request.
class Query {
  public:
    explicit Query(const Request& request)
        : types_(split_list(request, "contentTypes")),
          tags_(split_list(request, "tags")),
          devices_(split_list(request, "sourceDevices")),
          extensions_(split_list(request, "extensions")),
          preset_(request.query_param("timePreset")),
          now_(now_ms()) {
        auto query = request.query_param("query");
        if (auto trimmed = query ? boost::trim_copy(*query) : std::string(); !trimmed.empty())
            keyword_.emplace(trimmed);
    }

    // A hit given whole (the extra hits tests script): its text is its preview.
    bool keeps_hit(const json::object& hit) const {
        if (!facets_match(hit) || !extensions_match(hit)) return false;
        if (!keyword_) return true;
        std::string haystack;
        if (auto* preview = hit.if_contains("textPreview"); preview && preview->is_string())
            haystack = std::string(preview->as_string());
        return keyword_->in(haystack + file_names_of(hit));
    }

    // An entry of the history: the keyword is looked for in a text's whole text and in a file
    // list's file names, and the extensions in the file names, so for an entry the other filters
    // keep, that content decides (`content_matches`).
    enum class Verdict { Kept, Dropped, ByContent };
    Verdict judge(const json::object& record) const {
        const auto hit = search_hit_facets(record);
        if (!facets_match(hit)) return Verdict::Dropped;
        if (!keyword_ && extensions_.empty()) return Verdict::Kept;
        const auto& type = get(hit, "contentType");
        if (type == "file" || ((type == "text" || type == "html") && extensions_.empty()))
            return Verdict::ByContent;
        return Verdict::Dropped;
    }
    // A search for the keyword in a text read piece by piece; nothing without a keyword.
    std::optional<Keyword::Scan> keyword_scan() const {
        if (!keyword_) return std::nullopt;
        return Keyword::Scan(*keyword_);
    }
    bool content_matches(const json::object& record, std::string_view content) const {
        if (get(record, "kind") != "file") return keyword_ && keyword_->in(content);
        const auto hit = search_hit(record, content);
        return extensions_match(hit) && (!keyword_ || keyword_->in(file_names_of(hit)));
    }

  private:
    // The filters a hit answers without the entry's content: types, tags, devices and time.
    bool facets_match(const json::object& hit) const {
        if (!types_.empty() && !in(types_, get(hit, "contentType"))) return false;
        // Several tags are alternatives: any one of them matches.
        if (!tags_.empty() && std::ranges::none_of(tags_, [&](const std::string& tag) {
                return contains_text(get(hit, "tags"), tag);
            }))
            return false;
        if (!devices_.empty() && !in(devices_, get(hit, "sourceDevice"))) return false;
        if (preset_) {
            auto floor = time_floor(*preset_, now_);
            auto& stamp = get(hit, "activeTimeMs");
            auto time = stamp.is_number() ? stamp.to_number<std::int64_t>() : 0;
            if (floor && time < *floor) return false;
            if (*preset_ == "yesterday" && floor && time >= *floor + 86'400'000) return false;
        }
        return true;
    }
    bool extensions_match(const json::object& hit) const {
        return extensions_.empty() || std::ranges::any_of(extensions_, [&](const std::string& ext) {
                   return contains_text(get(hit, "fileExtensions"), ext);
               });
    }

    std::vector<std::string> types_;
    std::vector<std::string> tags_;
    std::vector<std::string> devices_;
    std::vector<std::string> extensions_;
    std::optional<std::string> preset_;
    std::int64_t now_;
    std::optional<Keyword> keyword_;
};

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

// The entries a query keeps, in the history's order. The content that decides is read from the
// store, in one pass over it, for the entries that need it, and piece by piece: a text is read
// no further than the keyword, and never held whole. Pictures are never read.
std::vector<const json::object*> entries_found(State& state, const Query& query) {
    std::vector<const json::object*> candidates;
    std::vector<bool> kept;
    std::unordered_map<std::string_view, std::size_t> in_store;
    for (const auto& item : history_entries(state)) {
        const auto* record = item.if_object();
        if (!record) continue;
        const auto verdict = query.judge(*record);
        if (verdict == Query::Verdict::Dropped) continue;
        candidates.push_back(record);
        const auto* held = record->if_contains("text");
        if (verdict == Query::Verdict::Kept) {
            kept.push_back(true);
        } else if (held && held->is_string()) {
            kept.push_back(query.content_matches(*record, held->as_string()));
        } else {
            kept.push_back(false);
            const auto* id = record->if_contains("id");
            if (id && id->is_string()) in_store.emplace(id->as_string(), candidates.size() - 1);
        }
    }
    if (state.store && !in_store.empty()) {
        std::optional<Keyword::Scan> scan;
        std::string file_list;  // a file list is judged on its names: read whole
        state.store->read_text_payload_pieces(
            [&](std::string_view id) { return in_store.contains(id); },
            [&](std::string_view id, std::string_view piece, std::size_t offset, std::size_t size) {
                const auto at = in_store.at(id);
                const auto& record = *candidates[at];
                if (get(record, "kind") == "file") {
                    if (offset == 0) file_list.clear();
                    file_list += piece;
                    if (offset + piece.size() >= size)
                        kept[at] = query.content_matches(record, file_list);
                    return true;
                }
                if (offset == 0) scan = query.keyword_scan();
                kept[at] = scan && scan->feed(piece);
                return !kept[at];
            });
    }
    std::vector<const json::object*> found;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (kept[i]) found.push_back(candidates[i]);
    return found;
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
                   const Query query(request);
                   // The entries found, then the extra hits; only the page's hits are made whole.
                   auto found = entries_found(state, query);
                   const auto entries_found = found.size();
                   if (auto& extra = state.area("search.items"); extra.is_array())
                       for (const auto& item : extra.as_array())
                           if (item.is_object() && query.keeps_hit(item.as_object()))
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
