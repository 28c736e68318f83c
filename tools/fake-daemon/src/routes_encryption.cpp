#include "routes.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace {

// The passphrase of the space the stand-in starts with (README.md says so).
constexpr const char* kSeededPassphrase = "morvessa stand-in";

json::object& encryption(State& state) {
    auto& value = state.area("encryption.state");
    if (!value.is_object()) value = json::object();
    return value.as_object();
}

}  // namespace

void register_encryption_routes(Routes& routes, State& state) {
    // Set up and unlocked, as a daemon whose key the system keyring holds is once it has started.
    state.area("encryption.state") = json::object{{"initialized", true}, {"sessionReady", true}};
    state.area("encryption.recovery") = json::object{
        {"state", "not_required"}, {"canSubmitPassphrase", false}, {"restartRequired", false},
        {"backgroundReady", true}, {"cleanupPending", false},      {"losses", json::array()},
        {"admission", nullptr}};
    // Whether the system keyring holds a key the unlock can use.
    state.area("encryption.keyringAvailable") = true;
    state.area("encryption.passphrase") = kSeededPassphrase;
    // A scripted failure of the factory reset: {"status", "code", "message"}, or null to succeed.
    state.area("encryption.factoryResetError") = nullptr;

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
    // A wrong passphrase is answered 401 WRONG_PASSPHRASE whatever the wait before it: the shell
    // turns any other answer into an internal error.
    routes.add("POST", "/encryption/unlock-with-passphrase", Auth::Session,
               [](State& state, const Request& request, const Params&) {
                   auto body = request.json_body();
                   const json::value* given = nullptr;
                   if (body && body->is_object())
                       given = body->as_object().if_contains("passphrase");
                   if (!given || !given->is_string()) return bad_request("passphrase is required");
                   auto later = std::make_shared<LaterReply>();
                   auto answer = [&state, later](bool matches) {
                       if (!matches)
                           return later->give(
                               error_reply(401, "WRONG_PASSPHRASE", "the passphrase is wrong"));
                       encryption(state)["sessionReady"] = true;
                       later->give(envelope(json::object{{"success", true}}));
                   };
                   std::string passphrase(given->as_string());
                   if (!state.check_passphrase)  // no server to check it away from the loop
                       answer(passphrase_matches(state.area("encryption.passphrase"), passphrase));
                   else
                       state.check_passphrase(State::session_token_of(request).value_or(""),
                                              std::move(passphrase), answer);
                   return later_reply(std::move(later));
               });
    routes.add(
        "POST", "/encryption/factory-reset", Auth::Session,
        [](State& state, const Request&, const Params&) {
            const auto& failure = state.area("encryption.factoryResetError");
            if (failure.is_object()) {
                const auto& f = failure.as_object();
                auto text = [&](const char* key) {
                    const auto* v = f.if_contains(key);
                    return v && v->is_string() ? std::string(v->as_string()) : std::string();
                };
                const auto* status = f.if_contains("status");
                return error_reply(
                    status && status->is_int64() ? static_cast<unsigned>(status->as_int64()) : 500,
                    text("code"), text("message"));
            }
            // The reset wipes the key and the set-up status, as the daemon does.
            encryption(state) = json::object{{"initialized", false}, {"sessionReady", false}};
            state.area("encryption.passphrase") = nullptr;
            auto& setup = state.area("setup.state");
            if (setup.is_object()) {
                setup.as_object()["hasCompleted"] = false;
                setup.as_object()["currentInvitation"] = nullptr;
            }
            return envelope(json::object{{"success", true}});
        });
}

}  // namespace fake_daemon
