#pragma once
// The test control surface under "/__control/": answered only to loopback peers, never recorded.

#include <optional>
#include <string>
#include <string_view>

#include "routes.hpp"

namespace fake_daemon {

struct Script;

void register_control_routes(Routes& routes, State& state);

// A script in the form POST /__control/script takes; nothing, with the reason in `error`, when
// the object is not one.
std::optional<Script> parse_script(const json::object& body, std::string& error);

// Adds the scripts of a JSON array in that form, for a test that must script the requests made
// before it can reach the control routes; on a malformed list adds none and says why.
bool load_scripts(State& state, std::string_view scripts, std::string& error);

}  // namespace fake_daemon
