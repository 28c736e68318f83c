// GET /startup: the daemon's start-up progress, served to the bearer of the connection record.
//
// Tests script a progress sequence under the data key "startup.sequence": a list of steps, each
//   {"state": "upgrading", "count": 3, "serviceReady": false, "serviceFailed": false,
//    "retry": false, "packageVersion": "1.1.0", "status": {...whole reply...}}
// where every member is optional. Each request consumes one use of the first step (a step without
// "count" lasts for ever; the last step repeats once the others are used up). Without a sequence
// the daemon reports itself ready. A daemon started by the shell (no arguments) takes its sequence
// from ZQ_FAKE_DAEMON_STARTUP and its reported version and API revision from ZQ_FAKE_DAEMON_VERSION
// and ZQ_FAKE_DAEMON_API_REVISION.

#include <cstdlib>

#include "routes.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace {

json::object step_status(State& state, const json::object& step, std::int64_t sequence) {
    if (auto* whole = step.if_contains("status"); whole && whole->is_object()) {
        return whole->as_object();
    }
    auto text = [&](const char* key, const std::string& fallback) {
        auto* v = step.if_contains(key);
        return v && v->is_string() ? std::string(v->as_string()) : fallback;
    };
    auto flag = [&](const char* key, bool fallback) {
        auto* v = step.if_contains(key);
        return v && v->is_bool() ? v->as_bool() : fallback;
    };
    std::string progress_state = text("state", "ready");
    bool ready = flag("serviceReady", progress_state == "ready");
    bool failed = flag("serviceFailed", false);
    json::value failure = nullptr;
    if (progress_state == "failed") {
        failure = json::object{{"reason", "startup_failed"}, {"retryable", flag("retry", false)}};
    }
    json::value upgrade = nullptr;
    if (progress_state == "upgrading") {
        upgrade =
            json::object{{"required", true},
                         {"recovering", false},
                         {"completed", false},
                         {"current_step", "converting_contents"},
                         {"steps", json::array{json::object{{"step", "converting_contents"},
                                                            {"processed", sequence},
                                                            {"total", nullptr},
                                                            {"unit", "content_representations"},
                                                            {"warning_count", nullptr},
                                                            {"completed", false}}}}};
    }
    return json::object{{"package_version", text("packageVersion", state.package_version)},
                        {"service_ready", ready},
                        {"service_failed", failed},
                        {"progress", json::object{{"attempt_id", "attempt-1"},
                                                  {"sequence", sequence},
                                                  {"state", progress_state},
                                                  {"elapsed_ms", sequence * 200},
                                                  {"upgrade", upgrade},
                                                  {"failure", failure},
                                                  {"allowed_actions",
                                                   json::object{{"retry", flag("retry", false)},
                                                                {"export_diagnostics", true}}}}}};
}

// The step for this request, consuming one use of it.
json::object take_step(State& state) {
    auto& sequence = state.area("startup.sequence");
    if (!sequence.is_array() || sequence.as_array().empty()) return {};
    auto& steps = sequence.as_array();
    auto& first = steps.front();
    if (!first.is_object()) {
        steps.erase(steps.begin());
        return take_step(state);
    }
    json::object step = first.as_object();
    if (auto* count = step.if_contains("count"); count && count->is_int64() && steps.size() > 1) {
        std::int64_t left = count->as_int64() - 1;
        if (left <= 0) {
            steps.erase(steps.begin());
        } else {
            first.as_object()["count"] = left;
        }
    }
    return step;
}

void apply_environment(State& state) {
    if (const char* version = std::getenv("ZQ_FAKE_DAEMON_VERSION"))
        state.package_version = version;
    if (const char* revision = std::getenv("ZQ_FAKE_DAEMON_API_REVISION")) {
        state.api_revision = revision;
    }
    if (const char* script = std::getenv("ZQ_FAKE_DAEMON_STARTUP")) {
        boost::system::error_code ec;
        auto value = json::parse(script, ec);
        if (!ec && value.is_array()) state.area("startup.sequence") = value;
    }
}

}  // namespace

void register_startup_routes(Routes& routes, State& state) {
    state.area("startup.sequence") = json::array();
    state.area("startup.served") = 0;
    apply_environment(state);
    routes.add("GET", "/startup", Auth::Bearer, [](State& state, const Request&, const Params&) {
        auto& served = state.area("startup.served");
        std::int64_t sequence = served.is_int64() ? served.as_int64() + 1 : 1;
        served = sequence;
        json::object step = take_step(state);
        return Response{200, json::serialize(step_status(state, step, sequence))};
    });
}

}  // namespace fake_daemon
