#include "routes.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace {

json::object& encryption(State& state) {
    auto& value = state.area("encryption.state");
    if (!value.is_object()) value = json::object();
    return value.as_object();
}

}  // namespace

void register_encryption_routes(Routes& routes, State& state) {
    state.area("encryption.state") = json::object{{"initialized", false}, {"sessionReady", false}};
    state.area("encryption.recovery") = json::object{
        {"state", "not_required"}, {"canSubmitPassphrase", false}, {"restartRequired", false},
        {"backgroundReady", true}, {"cleanupPending", false},      {"losses", json::array()},
        {"admission", nullptr}};
    // Whether the system keyring holds a key the unlock can use.
    state.area("encryption.keyringAvailable") = false;
    state.area("encryption.passphrase") = nullptr;

    routes.add(
        "GET", "/encryption/state", Auth::Session,
        [](State& state, const Request&, const Params&) { return envelope(encryption(state)); });
    routes.add("GET", "/encryption/recovery", Auth::Session,
               [](State& state, const Request&, const Params&) {
                   return envelope(state.area("encryption.recovery"));
               });
    routes.add("POST", "/encryption/unlock", Auth::Session,
               [](State& state, const Request&, const Params&) {
                   auto& current = encryption(state);
                   bool initialized =
                       current["initialized"].is_bool() && current["initialized"].as_bool();
                   auto& keyring = state.area("encryption.keyringAvailable");
                   bool success = initialized && keyring.is_bool() && keyring.as_bool();
                   if (success) current["sessionReady"] = true;
                   return envelope(json::object{{"success", success}});
               });
    routes.add("POST", "/encryption/unlock-with-passphrase", Auth::Session,
               [](State& state, const Request& request, const Params&) {
                   auto body = request.json_body();
                   const json::value* given = nullptr;
                   if (body && body->is_object())
                       given = body->as_object().if_contains("passphrase");
                   if (!given || !given->is_string()) return bad_request("passphrase is required");
                   const auto& stored = state.area("encryption.passphrase");
                   if (!stored.is_string() || stored.as_string() != given->as_string())
                       return error_reply(401, "invalid_passphrase", "the passphrase is wrong");
                   encryption(state)["sessionReady"] = true;
                   return envelope(json::object{{"success", true}});
               });
}

}  // namespace fake_daemon
