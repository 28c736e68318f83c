// What the devices page reads beside the member list: this device, the space's protection, the
// network recovery status, and unpairing a member.
//
//   "device.me"                     GET /device/me ({peerId, deviceName}); the local daemon
//                                   answers the settings' device name instead
//   "member.protection"             GET /member/protection ({mode, members: [{deviceId, status}]})
//   "network.recovery"              GET /network/recovery ({phase, retryable, nextRetryInMs?})
//   "network.recoveryAfterRequest"  what POST /network/recovery turns the status into (else
//   "recovering") "network.recoveryRequests"      how many times POST /network/recovery was called
//   "unpair.awaitAcknowledgement"   true (default): an unpaired device stays in the trust snapshot
//   as
//                                   removed and awaiting acknowledgement; false: it leaves the
//                                   snapshot
// POST /pairing/unpair also drops the peer from "pairedDevices" and answers the trust snapshot
// ("setup.trust"), which GET /member/device-group-choices then serves.

#include "device_name.hpp"
#include "routes.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace {

bool flag(State& state, std::string_view key, bool fallback) {
    const auto& value = state.area(key);
    return value.is_bool() ? value.as_bool() : fallback;
}

}  // namespace

void register_devices_page_routes(Routes& routes, State& state) {
    state.area("device.me") =
        json::object{{"peerId", "local-device-0001"}, {"deviceName", "This Desk"}};
    state.area("member.protection") = json::object{{"mode", "ready"}, {"members", json::array()}};
    state.area("network.recovery") = json::object{{"phase", "idle"}, {"retryable", false}};
    state.area("network.recoveryRequests") = 0;
    state.area("unpair.awaitAcknowledgement") = true;

    routes.add("GET", "/device/me", Auth::Session, [](State& state, const Request&, const Params&) {
        json::value me = state.area("device.me");
        // The local daemon has one name for this device, the one its settings hold.
        if (state.store && me.is_object()) me.as_object()["deviceName"] = this_device_name(state);
        return envelope(std::move(me));
    });
    routes.add("GET", "/member/protection", Auth::Session,
               [](State& state, const Request&, const Params&) {
                   return envelope(state.area("member.protection"));
               });
    routes.add("GET", "/network/recovery", Auth::Session,
               [](State& state, const Request&, const Params&) {
                   return envelope(state.area("network.recovery"));
               });
    routes.add("POST", "/network/recovery", Auth::Session,
               [](State& state, const Request&, const Params&) {
                   auto& count = state.area("network.recoveryRequests");
                   count = (count.is_int64() ? count.as_int64() : 0) + 1;
                   const auto& next = state.area("network.recoveryAfterRequest");
                   state.area("network.recovery") =
                       next.is_object() ? next
                                        : json::value(json::object{{"phase", "recovering"},
                                                                   {"retryable", false}});
                   return envelope(state.area("network.recovery"));
               });

    routes.add("POST", "/pairing/unpair", Auth::Session,
               [](State& state, const Request& request, const Params&) {
                   const auto body = request.json_body().value_or(json::value());
                   const auto* peer =
                       body.is_object() ? body.as_object().if_contains("peerId") : nullptr;
                   if (!peer || !peer->is_string() || peer->as_string().empty())
                       return bad_request("peerId is required");
                   const std::string peer_id(peer->as_string());

                   bool known = false;
                   auto& paired = state.area("pairedDevices");
                   if (paired.is_array()) {
                       auto& list = paired.as_array();
                       for (auto it = list.begin(); it != list.end(); ++it) {
                           const auto* id =
                               it->is_object() ? it->as_object().if_contains("peerId") : nullptr;
                           if (id && id->is_string() && id->as_string() == peer_id) {
                               list.erase(it);
                               known = true;
                               break;
                           }
                       }
                   }
                   auto& trust = state.area("setup.trust");
                   if (!trust.is_object()) trust = json::object();
                   auto& devices = trust.as_object()["devices"];
                   if (!devices.is_array()) devices = json::array();
                   auto& list = devices.as_array();
                   const bool await = flag(state, "unpair.awaitAcknowledgement", true);
                   for (auto it = list.begin(); it != list.end(); ++it) {
                       if (!it->is_object()) continue;
                       auto& device = it->as_object();
                       const auto* id = device.if_contains("deviceId");
                       if (!id || !id->is_string() || id->as_string() != peer_id) continue;
                       known = true;
                       if (await) {
                           device["membership"] = "removed";
                           device["groupRelationship"] = "awaiting_removal_acknowledgement";
                       } else {
                           list.erase(it);
                       }
                       break;
                   }
                   if (!known) return error_reply(404, "peer_not_found", "no such member");
                   return envelope(trust);
               });
}

}  // namespace fake_daemon
