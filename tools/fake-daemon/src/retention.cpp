#include "retention.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "history.hpp"
#include "log.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace {

struct Rule {
    enum class Kind { Age, Count } kind;
    std::uint64_t limit = 0;  // seconds of age, or a number of entries
};

bool flag(const json::object& object, std::string_view key, bool fallback) {
    const auto* value = object.if_contains(key);
    return value && value->is_bool() ? value->as_bool() : fallback;
}

std::optional<std::uint64_t> whole(const json::value& value, std::string_view key) {
    const auto* object = value.if_object();
    const auto* member = object ? object->if_contains(key) : nullptr;
    if (!member) return std::nullopt;
    if (member->is_uint64()) return member->as_uint64();
    if (member->is_int64() && member->as_int64() >= 0)
        return static_cast<std::uint64_t>(member->as_int64());
    return std::nullopt;
}

// Said once a run for each kind the stand-in cannot judge.
void note_unjudged(const std::string& kind) {
    static std::set<std::string> said;
    if (!said.insert(kind).second) return;
    log_line(zq_observability::Level::info,
             "retention: rules of kind `" + kind +
                 "` are kept in the policy but not applied here; they never match");
}

bool older_than(const json::object& record, std::uint64_t max_age_secs, std::int64_t now) {
    const auto* active = record.if_contains("activeTime");
    if (!active || !active->is_number()) return false;  // no age to judge
    const auto at = active->to_number<double>();
    if (max_age_secs > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() / 1000))
        return false;
    return static_cast<double>(now) - at > static_cast<double>(max_age_secs) * 1000.0;
}

}  // namespace

void hold_retention(State& state) {
    if (state.retention_held) return;
    state.retention_held = true;
    // What Settings shows is what happens: retention off. The rules stay the defaults', so
    // switching it on there applies them, and the record stays one the shell can decode.
    auto policy = default_settings().at("retentionPolicy");
    policy.as_object()["enabled"] = false;
    auto& settings = state.area("settings");
    if (!settings.is_object()) settings = json::object();
    settings.as_object()["retentionPolicy"] = std::move(policy);
    log_line(zq_observability::Level::warn,
             "retention: held; the settings in use are defaults, not the user's, so retention is "
             "off until the retention policy is changed in Settings");
}

void release_retention(State& state) {
    if (!state.retention_held) return;
    state.retention_held = false;
    log_line(zq_observability::Level::info,
             "retention: the policy set in Settings applies from now on");
}

std::size_t apply_retention(State& state) {
    if (state.retention_held) return 0;
    const auto* settings = state.area("settings").if_object();
    const auto* policy_value = settings ? settings->if_contains("retentionPolicy") : nullptr;
    const auto* policy = policy_value ? policy_value->if_object() : nullptr;
    if (!policy || !flag(*policy, "enabled", false)) return 0;
    // Pinned entries are spared unless the policy says otherwise in so many words.
    const bool skip_pinned = flag(*policy, "skipPinned", true);
    const auto* evaluation = policy->if_contains("evaluation");
    const bool all_match = evaluation && evaluation->is_string() && *evaluation == "allMatch";

    std::vector<Rule> rules;
    bool unjudged = false;
    if (const auto* list = policy->if_contains("rules"); list && list->is_array()) {
        for (const auto& item : list->as_array()) {
            const auto* rule = item.if_object();
            if (!rule || rule->size() != 1) continue;
            const auto& [kind, body] = *rule->begin();
            std::optional<std::uint64_t> limit;
            if (kind == "byAge" && (limit = whole(body, "maxAge"))) {
                rules.push_back({Rule::Kind::Age, *limit});
            } else if (kind == "byCount" && (limit = whole(body, "maxItems"))) {
                rules.push_back({Rule::Kind::Count, *limit});
            } else {
                note_unjudged(std::string(kind));
                unjudged = true;
            }
        }
    }
    // With "all of them", a rule that never matches keeps every entry.
    if (rules.empty() || (all_match && unjudged)) return 0;

    const auto now = now_ms();
    std::vector<std::string> doomed;
    std::uint64_t counted = 0;
    for (const auto& item : history_entries(state)) {
        const auto* record = item.if_object();
        if (!record) continue;
        const bool favourite = flag(*record, "isFavorited", false);
        if (skip_pinned && favourite) continue;
        const auto rank = counted++;  // 0 for the newest entry that counts
        auto matches = [&](const Rule& rule) {
            return rule.kind == Rule::Kind::Age ? older_than(*record, rule.limit, now)
                                                : rank >= rule.limit;
        };
        const bool remove =
            all_match ? std::ranges::all_of(rules, matches) : std::ranges::any_of(rules, matches);
        if (!remove) continue;
        const auto* id = record->if_contains("id");
        if (id && id->is_string()) doomed.emplace_back(id->as_string());
    }
    if (doomed.empty()) return 0;

    auto& entries = history_entries(state);
    const std::set<std::string, std::less<>> gone(doomed.begin(), doomed.end());
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const json::value& item) {
                                     const auto* record = item.if_object();
                                     const auto* id = record ? record->if_contains("id") : nullptr;
                                     return id && id->is_string() &&
                                            gone.contains(std::string_view(id->as_string()));
                                 }),
                  entries.end());
    entries_removed(state, doomed);
    log_line(zq_observability::Level::info,
             "retention: removed " + std::to_string(doomed.size()) + " entries");
    return doomed.size();
}

}  // namespace fake_daemon
