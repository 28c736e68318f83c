// Device-group decisions: the revision and open issues that GET /member/device-group-choices
// reports beside the trust snapshot, and the POST that records a choice.
//
//   "deviceGroups.revision"  the current revision (a number)
//   "deviceGroups.issues"    the open issues, in the daemon's order
//   "deviceGroups.outcomes"  outcomes the next choices answer, first one first; "applied" when
//                            empty. "applied" (and any outcome but state_changed,
//                            local_device_confirmation_required and pending) closes the issue.
//   "deviceGroups.choices"   every choice body received
// Each accepted choice raises the revision and pushes "device-trust.changed" with it.

#include "routes.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace {

std::int64_t revision_of(State& state) {
    const auto& value = state.area("deviceGroups.revision");
    return value.is_int64() ? value.as_int64() : 1;
}

std::string next_outcome(State& state) {
    auto& outcomes = state.area("deviceGroups.outcomes");
    if (!outcomes.is_array() || outcomes.as_array().empty()) return "applied";
    auto& list = outcomes.as_array();
    std::string outcome =
        list.front().is_string() ? std::string(list.front().as_string()) : "applied";
    list.erase(list.begin());
    return outcome;
}

bool keeps_issue(std::string_view outcome) {
    return outcome == "state_changed" || outcome == "local_device_confirmation_required" ||
           outcome == "pending";
}

}  // namespace

void register_device_group_routes(Routes& routes, State& state) {
    state.area("deviceGroups.revision") = 1;
    state.area("deviceGroups.issues") = json::array();
    state.area("deviceGroups.outcomes") = json::array();
    state.area("deviceGroups.choices") = json::array();

    routes.add("POST", "/member/device-group-choices", Auth::Session,
               [](State& state, const Request& request, const Params&) {
                   auto body = request.json_body().value_or(json::value());
                   if (!body.is_object()) return bad_request("a choice body is required");
                   const auto& choice = body.as_object();
                   const auto* issue_id = choice.if_contains("issueId");
                   if (!issue_id || !issue_id->is_string() || !choice.if_contains("choiceId"))
                       return bad_request("issueId and choiceId are required");
                   auto& recorded = state.area("deviceGroups.choices");
                   if (!recorded.is_array()) recorded = json::array();
                   recorded.as_array().push_back(body);

                   const auto outcome = next_outcome(state);
                   if (!keeps_issue(outcome)) {
                       auto& issues = state.area("deviceGroups.issues");
                       if (issues.is_array()) {
                           auto& list = issues.as_array();
                           for (auto it = list.begin(); it != list.end(); ++it) {
                               const auto* id = it->is_object()
                                                    ? it->as_object().if_contains("issueId")
                                                    : nullptr;
                               if (id && *id == *issue_id) {
                                   list.erase(it);
                                   break;
                               }
                           }
                       }
                   }
                   const auto revision = revision_of(state) + 1;
                   state.area("deviceGroups.revision") = revision;
                   if (state.push_ws)
                       state.push_ws(json::serialize(
                           json::object{{"topic", "device-trust"},
                                        {"type", "device-trust.changed"},
                                        {"ts", now_ms()},
                                        {"payload", json::object{{"revision", revision}}}}));
                   return envelope(json::object{{"outcome", outcome}});
               });
}

}  // namespace fake_daemon
