#include "routes.hpp"
#include "state.hpp"

namespace fake_daemon {

void register_analytics_routes(Routes& routes, State& state) {
    state.area("analytics.events") = json::array();

    routes.add("POST", "/analytics/capture", Auth::Session,
               [](State& state, const Request& request, const Params&) {
                   auto body = request.json_body();
                   if (!body || !body->is_object())
                       return bad_request("event must be a JSON object");
                   state.area("analytics.events").as_array().push_back(*body);
                   return envelope(nullptr);
               });
}

}  // namespace fake_daemon
