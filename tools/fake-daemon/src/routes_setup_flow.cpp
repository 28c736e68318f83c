// The first-run setup flow: creating a space, issuing and redeeming invitations, joins that are
// admitted later, switching and rebuilding a space, and the device trust snapshot the pages poll.
//
// Outcomes are data, so a test drives every path without special routes:
//   "setup.trust"          the device trust part of GET /member/device-group-choices
//                          ({localDeviceId, devices: [{deviceId, membership}], currentJoin})
//   "setup.redeemResult"   the join result POST /v2/setup/redeem answers
//   "setup.switchResult"   the join result POST /v2/setup/switch-space answers
//   "setup.invitationTtlMs" how long an issued invitation lives
//   "setup.resets"         how many times POST /v2/setup/reset was called
// Failures go through /__control/script. Issuing and revoking an invitation push the matching
// "setup" events to every WebSocket client, as the daemon does.

#include <random>

#include "routes.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace {

constexpr const char* kLocalDevice = "local-device-0001";

json::object& object_at(State& state, std::string_view key) {
    auto& value = state.area(key);
    if (!value.is_object()) value = json::object();
    return value.as_object();
}

json::object& setup_state(State& state) {
    return object_at(state, "setup.state");
}
json::object& trust(State& state) {
    return object_at(state, "setup.trust");
}

void push_setup_event(State& state, std::string_view type, json::value payload) {
    if (!state.push_ws) return;
    json::object frame{
        {"topic", "setup"}, {"type", type}, {"ts", now_ms()}, {"payload", std::move(payload)}};
    state.push_ws(json::serialize(frame));
}

std::string six_digits() {
    static std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<int> digit(0, 9);
    std::string code;
    for (int i = 0; i < 6; ++i) code.push_back(static_cast<char>('0' + digit(engine)));
    return code;
}

std::string text_field(const json::value& body, std::string_view key) {
    if (!body.is_object()) return {};
    const auto* value = body.as_object().if_contains(key);
    return value && value->is_string() ? std::string(value->as_string()) : std::string();
}

json::object active_join(std::string_view join_id, std::int64_t migrated) {
    return json::object{
        {"status", "active"},
        {"joinId", join_id},
        {"joinedSpace", json::object{{"sponsorDeviceId", "sponsor-device-0001"},
                                     {"sponsorIdentityFingerprint", "sponsor-fingerprint"},
                                     {"spaceId", "space-0001"},
                                     {"selfDeviceId", kLocalDevice},
                                     {"selfIdentityFingerprint", "local-fingerprint"},
                                     {"migratedRecords", migrated},
                                     {"preservedUnreadableRecords", 0}}}};
}

bool has_status(const json::value& join, std::string_view status) {
    if (!join.is_object()) return false;
    const auto* value = join.as_object().if_contains("status");
    return value && value->is_string() && value->as_string() == status;
}

void mark_set_up(State& state, std::optional<std::string> device_name) {
    auto& setup = setup_state(state);
    setup["hasCompleted"] = true;
    if (device_name) setup["deviceName"] = *device_name;
    auto& encryption = object_at(state, "encryption.state");
    encryption["initialized"] = true;
    encryption["sessionReady"] = true;
}

}  // namespace

void register_setup_flow_routes(Routes& routes, State& state) {
    state.area("setup.trust") = json::object{
        {"localDeviceId", kLocalDevice},
        {"localMembership", "active"},
        {"devices",
         json::array{json::object{{"deviceId", kLocalDevice}, {"membership", "active"}}}},
        {"currentJoin", nullptr}};
    state.area("setup.redeemResult") = active_join("join-0001", 0);
    state.area("setup.switchResult") = active_join("switch-0001", 3);
    state.area("setup.invitationTtlMs") = 300000;
    state.area("setup.resets") = 0;

    routes.add("POST", "/v2/setup/initialize", Auth::Session,
               [](State& state, const Request& request, const Params&) {
                   const auto body = request.json_body().value_or(json::value());
                   const auto passphrase = text_field(body, "passphrase");
                   if (passphrase.empty() || passphrase != text_field(body, "passphraseConfirm"))
                       return error_reply(400, "bad_request", "passphrases do not match");
                   const auto name = text_field(body, "deviceName");
                   if (name.empty())
                       return error_reply(400, "bad_request", "device name is required");
                   auto completed = setup_state(state).if_contains("hasCompleted");
                   if (completed && completed->is_bool() && completed->as_bool())
                       return error_reply(409, "conflict", "setup already completed");
                   mark_set_up(state, name);
                   return envelope(json::object{{"spaceId", "space-0001"},
                                                {"selfDeviceId", kLocalDevice},
                                                {"fingerprint", "local-fingerprint"}});
               });

    routes.add(
        "POST", "/v2/setup/issue-invitation", Auth::Session,
        [](State& state, const Request&, const Params&) {
            const auto& ttl = state.area("setup.invitationTtlMs");
            const auto lifetime = ttl.is_int64() ? ttl.as_int64() : 300000;
            json::object invitation{{"code", six_digits()}, {"expiresAtMs", now_ms() + lifetime}};
            setup_state(state)["currentInvitation"] = invitation;
            push_setup_event(state, "setup.invitationIssued", invitation);
            return envelope(invitation);
        });

    routes.add("POST", "/v2/setup/cancel", Auth::Session,
               [](State& state, const Request&, const Params&) {
                   auto& setup = setup_state(state);
                   auto* current = setup.if_contains("currentInvitation");
                   if (!current || current->is_null())
                       return error_reply(409, "conflict", "invitation not issued");
                   setup["currentInvitation"] = nullptr;
                   push_setup_event(state, "setup.invitationRevoked",
                                    json::object{{"reason", "cancelled"}});
                   return envelope(nullptr);
               });

    routes.add("POST", "/v2/setup/redeem", Auth::Session,
               [](State& state, const Request& request, const Params&) {
                   const auto body = request.json_body().value_or(json::value());
                   if (text_field(body, "code").empty() || text_field(body, "passphrase").empty())
                       return bad_request("code and passphrase are required");
                   auto result = state.area("setup.redeemResult");
                   if (has_status(result, "active")) mark_set_up(state, std::nullopt);
                   trust(state)["currentJoin"] = result;
                   return envelope(result);
               });

    routes.add("POST", "/v2/setup/cancel-join", Auth::Session,
               [](State& state, const Request& request, const Params&) {
                   const auto body = request.json_body().value_or(json::value());
                   const auto join_id = text_field(body, "joinId");
                   auto& current = trust(state)["currentJoin"];
                   if (!current.is_object() || text_field(current, "joinId") != join_id ||
                       !has_status(current, "pending"))
                       return error_reply(409, "conflict", "join not pending");
                   current = json::object{
                       {"status", "terminated"}, {"joinId", join_id}, {"reason", "cancelled"}};
                   return envelope(current);
               });

    routes.add(
        "POST", "/v2/setup/switch-space", Auth::Session,
        [](State& state, const Request& request, const Params&) {
            const auto body = request.json_body().value_or(json::value());
            if (text_field(body, "code").empty() || text_field(body, "newPassphrase").empty())
                return bad_request("code and newPassphrase are required");
            auto result = state.area("setup.switchResult");
            trust(state)["currentJoin"] = result;
            return envelope(result);
        });

    routes.add("POST", "/v2/setup/reset", Auth::Session,
               [](State& state, const Request&, const Params&) {
                   auto& resets = state.area("setup.resets");
                   resets = (resets.is_int64() ? resets.as_int64() : 0) + 1;
                   setup_state(state)["currentInvitation"] = nullptr;
                   return envelope(nullptr);
               });

    routes.add("GET", "/member/device-group-choices", Auth::Session,
               [](State& state, const Request&, const Params&) {
                   const auto& revision = state.area("deviceGroups.revision");
                   const auto& issues = state.area("deviceGroups.issues");
                   return envelope(json::object{
                       {"revision", revision.is_int64() ? revision.as_int64() : 1},
                       {"issues", issues.is_array() ? issues : json::value(json::array())},
                       {"deviceTrust", state.area("setup.trust")}});
               });
}

}  // namespace fake_daemon
