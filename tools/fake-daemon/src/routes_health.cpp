#include "routes.hpp"
#include "state.hpp"

namespace fake_daemon {

void register_health_routes(Routes& routes, State&) {
    routes.add("GET", "/health", Auth::None, [](State& state, const Request&, const Params&) {
        json::object data;
        data["status"] = state.health_status;
        data["degradedReason"] =
            state.degraded_reason ? json::value(*state.degraded_reason) : json::value(nullptr);
        data["packageVersion"] = state.package_version;
        data["apiRevision"] = state.api_revision;
        data["residency"] = state.residency ? json::value(*state.residency) : json::value(nullptr);
        return envelope(std::move(data));
    });
}

}  // namespace fake_daemon
