#include "routes.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace {

Response outcome_reply(State& state) {
    json::object data;
    data["outcome"] = state.area("clipboard.cancelOutcome");
    return envelope(std::move(data));
}

}  // namespace

void register_clipboard_routes(Routes& routes, State& state) {
    state.area("clipboard.captureEntryId") = nullptr;
    state.area("clipboard.cancelOutcome") = "cancelled";
    state.area("clipboard.restored") = json::array();
    // Receive attempts in flight: [{entryId, attemptId, state, totalBytes, completedBytes}].
    state.area("clipboard.receives") = json::array();

    routes.add("GET", "/clipboard/receives", Auth::Session,
               [](State& state, const Request&, const Params&) {
                   return envelope(state.area("clipboard.receives"));
               });
    routes.add("POST", "/clipboard/capture-current", Auth::Session,
               [](State& state, const Request&, const Params&) {
                   json::object data;
                   data["entryId"] = state.area("clipboard.captureEntryId");
                   return envelope(std::move(data));
               });
    routes.add("POST", "/clipboard/restore/{}", Auth::Session,
               [](State& state, const Request&, const Params& params) {
                   state.area("clipboard.restored").as_array().push_back(json::value(params[0]));
                   return envelope(nullptr);
               });
    routes.add("POST", "/clipboard/entries/{}/receive/cancel", Auth::Session,
               [](State& state, const Request&, const Params&) { return outcome_reply(state); });
    routes.add("POST", "/clipboard/cancel-transfer/{}", Auth::Session,
               [](State& state, const Request&, const Params&) { return outcome_reply(state); });
}

}  // namespace fake_daemon
