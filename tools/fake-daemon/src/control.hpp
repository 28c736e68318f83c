#pragma once
// The test control surface under "/__control/": answered only to loopback peers, never recorded.

#include "routes.hpp"

namespace fake_daemon {

void register_control_routes(Routes& routes, State& state);

}  // namespace fake_daemon
