#include "routes.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace {

// The bundle the stand-in pretends to find at any path: its password and what its manifest says.
void seed(State& state) {
    state.area("config.password") = "bundle-pass";
    state.area("config.incompatible") = false;
    state.area("config.preview") = json::object{{"appVersion", "1.0.0"},
                                                {"sourceMode", "installed"},
                                                {"createdAtUnixMs", 1718000000000},
                                                {"profileId", "default"},
                                                {"deviceFingerprint", "SHA256:stand-in"}};
    state.area("config.unlockRequiredAfterApply") = false;
    // A text here is the path the export reports instead of the one it was given.
    state.area("config.exportPath") = nullptr;
    state.area("config.staged") = nullptr;
}

bool flag(State& state, const char* area, const char* key = nullptr) {
    const auto& value = state.area(area);
    if (!key) return value.is_bool() && value.as_bool();
    auto* member = value.is_object() ? value.as_object().if_contains(key) : nullptr;
    return member && member->is_bool() && member->as_bool();
}

const json::string* text_member(const std::optional<json::value>& body, const char* key) {
    if (!body || !body->is_object()) return nullptr;
    auto* value = body->as_object().if_contains(key);
    return value && value->is_string() ? &value->as_string() : nullptr;
}

// Opening a bundle: the password must be the bundle's and the bundle of a compatible version.
std::optional<Response> open_bundle(State& state, const json::string& password) {
    const auto& expected = state.area("config.password");
    if (!expected.is_string() || expected.as_string() != password)
        return error_reply(422, "INVALID_PASSWORD_OR_CORRUPT",
                           "the password is wrong or the bundle is damaged");
    if (flag(state, "config.incompatible"))
        return error_reply(422, "INCOMPATIBLE_BUNDLE",
                           "the bundle was made by an incompatible version");
    return std::nullopt;
}

}  // namespace

void register_config_routes(Routes& routes, State& state) {
    seed(state);

    // The stand-in only answers where the bundle would be; it never writes the path it is given.
    routes.add("POST", "/config/export", Auth::Session,
               [](State& state, const Request& request, const Params&) {
                   auto body = request.json_body();
                   auto* target = text_member(body, "targetPath");
                   if (!target) return bad_request("targetPath is required");
                   if (!flag(state, "encryption.state", "initialized"))
                       return error_reply(409, "NOT_INITIALIZED", "encryption is not set up");
                   if (!flag(state, "encryption.state", "sessionReady"))
                       return error_reply(423, "LOCKED", "unlock before exporting");
                   const auto& reported = state.area("config.exportPath");
                   json::object data;
                   data["path"] = reported.is_string() ? reported : json::value(*target);
                   return envelope(std::move(data));
               });

    routes.add("POST", "/config/import/preview", Auth::Session,
               [](State& state, const Request& request, const Params&) {
                   auto body = request.json_body();
                   auto* password = text_member(body, "password");
                   if (!password || !text_member(body, "sourcePath"))
                       return bad_request("password and sourcePath are required");
                   if (auto refused = open_bundle(state, *password)) return *refused;
                   return envelope(state.area("config.preview"));
               });

    routes.add("POST", "/config/import", Auth::Session,
               [](State& state, const Request& request, const Params&) {
                   auto body = request.json_body();
                   auto* password = text_member(body, "password");
                   auto* source = text_member(body, "sourcePath");
                   if (!password || !source)
                       return bad_request("password and sourcePath are required");
                   auto* confirmed = body->as_object().if_contains("confirmed");
                   if (!confirmed || !confirmed->is_bool() || !confirmed->as_bool())
                       return error_reply(400, "confirmation_required",
                                          "importing replaces this device's identity");
                   if (auto refused = open_bundle(state, *password)) return *refused;
                   state.area("config.staged") = json::object{{"sourcePath", *source}};
                   return envelope(json::object{{"stagedOk", true},
                                                {"unlockRequiredAfterApply",
                                                 flag(state, "config.unlockRequiredAfterApply")}});
               });
}

}  // namespace fake_daemon
