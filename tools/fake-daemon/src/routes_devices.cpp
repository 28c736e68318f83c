#include "routes.hpp"
#include "state.hpp"

namespace fake_daemon {

void register_devices_routes(Routes& routes, State& state) {
    state.area("pairedDevices") = json::array();

    routes.add("GET", "/paired-devices", Auth::Session,
               [](State& state, const Request&, const Params&) {
                   return envelope(state.area("pairedDevices"));
               });
}

}  // namespace fake_daemon
