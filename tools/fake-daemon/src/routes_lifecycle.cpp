// The daemon's lifecycle routes: POST /lifecycle/retry (boot or retry the deferred services),
// POST /lifecycle/ready (the main window is ready) and GET /lifecycle/status. The state lives under
// the data key "lifecycle" ({"state": ..., "pendingReason": ..., "retries": n, "ready": bool}) so
// tests can read what the shell asked for and preset what it sees.

#include "routes.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace {

json::object& lifecycle(State& state) {
    auto& value = state.area("lifecycle");
    if (!value.is_object()) value = json::object();
    return value.as_object();
}

}  // namespace

void register_lifecycle_routes(Routes& routes, State& state) {
    // Booted: the space's services run once the encryption session is unlocked, which it is.
    state.area("lifecycle") = json::object{
        {"state", "Ready"}, {"pendingReason", nullptr}, {"retries", 0}, {"ready", false}};
    routes.add("POST", "/lifecycle/retry", Auth::Session,
               [](State& state, const Request&, const Params&) {
                   auto& current = lifecycle(state);
                   auto retries = current["retries"].is_int64() ? current["retries"].as_int64() : 0;
                   current["retries"] = retries + 1;
                   current["state"] = "Ready";
                   current["pendingReason"] = nullptr;
                   return envelope(json::object{{"state", "Ready"}});
               });
    routes.add("POST", "/lifecycle/ready", Auth::Session,
               [](State& state, const Request&, const Params&) {
                   lifecycle(state)["ready"] = true;
                   return Response{204, ""};
               });
    routes.add("GET", "/lifecycle/status", Auth::Session,
               [](State& state, const Request&, const Params&) {
                   auto& current = lifecycle(state);
                   return envelope(json::object{{"state", current["state"]},
                                                {"pendingReason", current["pendingReason"]}});
               });
}

}  // namespace fake_daemon
