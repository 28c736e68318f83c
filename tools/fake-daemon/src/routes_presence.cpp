#include "routes.hpp"
#include "state.hpp"

namespace fake_daemon {

void register_presence_routes(Routes& routes, State& state) {
    state.area("presence.refresh") =
        json::object{{"total", 0}, {"online", 0}, {"offline", 0}, {"errors", 0}};

    routes.add("POST", "/presence/opportunity", Auth::Session,
               [](State&, const Request&, const Params&) { return envelope(nullptr); });
    routes.add("POST", "/presence/refresh", Auth::Session,
               [](State& state, const Request&, const Params&) {
                   return envelope(state.area("presence.refresh"));
               });
}

}  // namespace fake_daemon
