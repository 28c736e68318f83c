#include "routes.hpp"
#include "state.hpp"

namespace fake_daemon {

void register_auth_routes(Routes& routes, State&) {
    routes.add("POST", "/auth/connect", Auth::Bearer,
               [](State& state, const Request& request, const Params&) {
                   auto body = request.json_body();
                   if (!body || !body->is_object()) return bad_request("expected a JSON object");
                   const auto& object = body->as_object();
                   auto* client_type = object.if_contains("clientType");
                   auto* pid = object.if_contains("pid");
                   if (!client_type || !client_type->is_string() || !pid || !pid->is_number())
                       return bad_request("clientType and pid are required");
                   json::object data;
                   data["sessionToken"] = state.new_session_token();
                   data["expiresInSecs"] = state.session_expires_in_secs;
                   data["refreshAtSecs"] = state.session_refresh_at_secs;
                   return envelope(std::move(data));
               });
}

}  // namespace fake_daemon
