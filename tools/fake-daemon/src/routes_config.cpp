#include "routes.hpp"
#include "state.hpp"

namespace fake_daemon {

void register_config_routes(Routes& routes, State&) {
    // The stand-in only answers where the bundle would be; it never writes the path it is given.
    routes.add(
        "POST", "/config/export", Auth::Session,
        [](State& state, const Request& request, const Params&) {
            auto body = request.json_body();
            const json::value* target = nullptr;
            if (body && body->is_object()) target = body->as_object().if_contains("targetPath");
            if (!target || !target->is_string()) return bad_request("targetPath is required");
            const auto& encryption = state.area("encryption.state");
            auto flag = [&](const char* key) {
                auto* value =
                    encryption.is_object() ? encryption.as_object().if_contains(key) : nullptr;
                return value && value->is_bool() && value->as_bool();
            };
            if (!flag("initialized"))
                return error_reply(409, "encryption_not_initialized", "encryption is not set up");
            if (!flag("sessionReady"))
                return error_reply(423, "session_locked", "encryption session is locked");
            json::object data;
            data["path"] = *target;
            return envelope(std::move(data));
        });
}

}  // namespace fake_daemon
