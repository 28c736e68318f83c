#include "routes.hpp"
#include "state.hpp"

namespace fake_daemon {

void register_setup_routes(Routes& routes, State& state) {
    state.area("setup.state") = json::object{{"hasCompleted", true},
                                             {"currentInvitation", nullptr},
                                             {"deviceName", nullptr},
                                             {"rePairingRequired", false}};

    routes.add("GET", "/v2/setup/state", Auth::Session,
               [](State& state, const Request&, const Params&) {
                   return envelope(state.area("setup.state"));
               });
}

}  // namespace fake_daemon
