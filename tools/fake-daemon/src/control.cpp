#include "control.hpp"

#include <cstdlib>

#include "history.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace {

const json::value* member(const json::object& object, std::string_view key) {
    return object.if_contains(key);
}

std::optional<std::string> text(const json::object& object, std::string_view key) {
    auto* value = member(object, key);
    if (value && value->is_string()) return std::string(value->as_string());
    return std::nullopt;
}

Response ok_reply() {
    return {200, R"({"ok":true})"};
}

std::optional<json::object> object_body(const Request& request) {
    auto body = request.json_body();
    if (!body || !body->is_object()) return std::nullopt;
    return body->as_object();
}

Response script_route(State& state, const Request& request, const Params&) {
    auto body = object_body(request);
    if (!body) return bad_request("expected a JSON object");
    std::string error;
    auto script = parse_script(*body, error);
    if (!script) return bad_request(error);
    state.scripts.push_back(std::move(*script));
    return ok_reply();
}

Response health_route(State& state, const Request& request, const Params&) {
    auto body = object_body(request);
    if (!body) return bad_request("expected a JSON object");
    if (auto value = text(*body, "packageVersion")) state.package_version = *value;
    if (auto value = text(*body, "apiRevision")) state.api_revision = *value;
    if (auto value = text(*body, "status")) state.health_status = *value;
    if (auto* value = member(*body, "residency"))
        state.residency =
            value->is_string() ? std::optional<std::string>(value->as_string()) : std::nullopt;
    if (auto* value = member(*body, "degradedReason"))
        state.degraded_reason =
            value->is_string() ? std::optional<std::string>(value->as_string()) : std::nullopt;
    return ok_reply();
}

json::value requests_json(const State& state) {
    json::array out;
    for (const auto& recorded : state.requests) {
        json::object headers;
        for (const auto& [name, value] : recorded.headers) headers[name] = value;
        out.push_back(json::object{{"method", recorded.method},
                                   {"path", recorded.path},
                                   {"query", recorded.query},
                                   {"headers", std::move(headers)},
                                   {"body", recorded.body}});
    }
    return out;
}

}  // namespace

std::optional<Script> parse_script(const json::object& body, std::string& error) {
    Script script;
    auto path = text(body, "path");
    if (!path) {
        error = "path is required";
        return std::nullopt;
    }
    script.path = *path;
    script.method = text(body, "method");
    if (auto* status = member(body, "status"); status && status->is_number())
        script.status = static_cast<unsigned>(status->to_number<std::uint64_t>());
    if (auto* reply = member(body, "body")) {
        // A string is sent as it stands (so malformed replies can be scripted); anything else is
        // serialised.
        script.body =
            reply->is_string() ? std::string(reply->as_string()) : json::serialize(*reply);
    }
    if (auto type = text(body, "contentType")) script.content_type = *type;
    if (auto* delay = member(body, "delayMs"); delay && delay->is_number())
        script.delay_ms = delay->to_number<std::uint64_t>();
    if (auto* hang = member(body, "hang"); hang && hang->is_bool()) script.hang = hang->as_bool();
    if (auto* drop = member(body, "drop"); drop && drop->is_bool()) script.drop = drop->as_bool();
    if (auto* cut = member(body, "truncate"); cut && cut->is_bool())
        script.truncate = cut->as_bool();
    if (auto* times = member(body, "times"); times && times->is_number())
        script.times = times->to_number<std::int64_t>();
    return script;
}

bool load_scripts(State& state, std::string_view scripts, std::string& error) {
    boost::system::error_code ec;
    auto list = json::parse(scripts, ec);
    if (ec || !list.is_array()) {
        error = "expected a JSON array of scripts";
        return false;
    }
    std::vector<Script> loaded;
    for (const auto& item : list.as_array()) {
        if (!item.is_object()) {
            error = "each script must be a JSON object";
            return false;
        }
        auto script = parse_script(item.as_object(), error);
        if (!script) return false;
        loaded.push_back(std::move(*script));
    }
    state.scripts.insert(state.scripts.end(), loaded.begin(), loaded.end());
    return true;
}

void register_control_routes(Routes& routes, State& state) {
    register_clipboard_control_routes(routes, state);
    routes.add("POST", "/__control/script", Auth::None, script_route);
    routes.add("POST", "/__control/scripts/clear", Auth::None,
               [](State& state, const Request&, const Params&) {
                   state.scripts.clear();
                   return ok_reply();
               });
    routes.add("POST", "/__control/health", Auth::None, health_route);
    routes.add("POST", "/__control/data", Auth::None,
               [](State& state, const Request& request, const Params&) {
                   auto body = object_body(request);
                   if (!body) return bad_request("expected a JSON object");
                   auto key = text(*body, "key");
                   auto* value = member(*body, "value");
                   if (!key || !value) return bad_request("key and value are required");
                   state.area(*key) = *value;
                   if (*key == "clipboard.entries") history_replaced(state);
                   return ok_reply();
               });
    routes.add("GET", "/__control/data/{}", Auth::None,
               [](State& state, const Request&, const Params& params) -> Response {
                   auto found = state.data.find(params[0]);
                   if (found == state.data.end())
                       return error_reply(404, "not_found", "no such data key");
                   const auto* value = &found->second;
                   return {200, json::serialize(*value)};
               });
    routes.add("POST", "/__control/ws/push", Auth::None,
               [](State& state, const Request& request, const Params&) {
                   auto body = object_body(request);
                   auto* frame = body ? member(*body, "frame") : nullptr;
                   if (!frame) return bad_request("frame is required");
                   auto text_frame = frame->is_string() ? std::string(frame->as_string())
                                                        : json::serialize(*frame);
                   std::size_t delivered = state.push_ws ? state.push_ws(text_frame) : 0;
                   return Response{200, json::serialize(json::object{{"delivered", delivered}})};
               });
    routes.add("GET", "/__control/requests", Auth::None,
               [](State& state, const Request&, const Params&) {
                   return Response{200, json::serialize(requests_json(state))};
               });
    routes.add("POST", "/__control/requests/clear", Auth::None,
               [](State& state, const Request&, const Params&) {
                   state.requests.clear();
                   return ok_reply();
               });
    routes.add("POST", "/__control/sessions/revoke", Auth::None,
               [](State& state, const Request&, const Params&) {
                   state.sessions.clear();
                   return ok_reply();
               });
    routes.add(
        "POST", "/__control/sessions/age", Auth::None,
        [](State& state, const Request& request, const Params&) {
            auto body = object_body(request);
            auto* secs = body ? member(*body, "secs") : nullptr;
            if (!secs || !secs->is_int64() || secs->as_int64() < 0)
                return bad_request("secs (a whole number of seconds, 0 or more) is required");
            state.age_sessions(secs->as_int64());
            return ok_reply();
        });
    routes.add("POST", "/__control/session-lifetime", Auth::None,
               [](State& state, const Request& request, const Params&) {
                   auto body = object_body(request);
                   if (!body) return bad_request("expected a JSON object");
                   if (auto* v = member(*body, "expiresInSecs"); v && v->is_int64())
                       state.session_expires_in_secs = v->as_int64();
                   if (auto* v = member(*body, "refreshAtSecs"); v && v->is_int64())
                       state.session_refresh_at_secs = v->as_int64();
                   return ok_reply();
               });
    routes.add("GET", "/__control/info", Auth::None,
               [](State& state, const Request&, const Params&) {
                   auto env = [](const char* name) -> json::value {
                       const char* value = std::getenv(name);
                       return value ? json::value(value) : json::value(nullptr);
                   };
                   json::object info{{"pid", state.pid},
                                     {"port", state.port},
                                     {"packageVersion", state.package_version},
                                     {"apiRevision", state.api_revision},
                                     {"runMode", env("ZQ_DAEMON_RUN_MODE")},
                                     {"spawnOrigin", env("ZQ_DAEMON_SPAWN_ORIGIN")},
                                     {"sessions", state.sessions.size()}};
                   return Response{200, json::serialize(info)};
               });
    routes.add("POST", "/__control/release", Auth::None,
               [](State& state, const Request& request, const Params&) {
                   unsigned status = 503;
                   if (auto body = object_body(request)) {
                       if (auto* v = member(*body, "status"); v && v->is_number())
                           status = static_cast<unsigned>(v->to_number<std::uint64_t>());
                   }
                   auto released = state.release_held ? state.release_held(status) : 0;
                   return Response{200, json::serialize(json::object{{"released", released}})};
               });
    routes.add("POST", "/__control/shutdown", Auth::None,
               [](State& state, const Request&, const Params&) {
                   if (state.request_shutdown) state.request_shutdown();
                   return ok_reply();
               });
}

}  // namespace fake_daemon
