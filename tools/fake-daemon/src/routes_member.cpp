#include "routes.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace {

json::object all_content_types() {
    return {{"text", true}, {"image", true},       {"link", true},
            {"file", true}, {"codeSnippet", true}, {"richText", true}};
}

json::object& preferences_of(State& state, const std::string& peer) {
    auto& all = state.area("member.preferences");
    if (!all.is_object()) all = json::object();
    auto& entry = all.as_object()[peer];
    if (!entry.is_object())
        entry = json::object{{"sendEnabled", true},
                             {"receiveEnabled", true},
                             {"sendContentTypes", all_content_types()},
                             {"receiveContentTypes", all_content_types()}};
    return entry.as_object();
}

}  // namespace

void register_member_routes(Routes& routes, State& state) {
    state.area("member.preferences") = json::object();

    routes.add("GET", "/member/{}/sync-preferences", Auth::Session,
               [](State& state, const Request&, const Params& params) {
                   return envelope(preferences_of(state, params[0]));
               });
    routes.add("PATCH", "/member/{}/sync-preferences", Auth::Session,
               [](State& state, const Request& request, const Params& params) {
                   auto body = request.json_body();
                   if (!body || !body->is_object())
                       return bad_request("patch must be a JSON object");
                   auto& stored = preferences_of(state, params[0]);
                   for (const auto& [key, value] : body->as_object()) {
                       if (value.is_null()) continue;
                       if (value.is_object()) {
                           auto& nested = stored[key];
                           if (!nested.is_object()) nested = all_content_types();
                           for (const auto& [kind, on] : value.as_object())
                               if (!on.is_null()) nested.as_object()[kind] = on;
                       } else {
                           stored[key] = value;
                       }
                   }
                   return envelope(json::object{{"success", true}});
               });
}

}  // namespace fake_daemon
