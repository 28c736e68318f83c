#pragma once
// This device's name as the local daemon shows it: one value for the Devices page (/device/me)
// and the settings (general.deviceName), the one settings.json holds.

#include <string>

#include "routes.hpp"

namespace fake_daemon {

// The settings' device name; while it is unset, the one the shell has since written into
// settings.json; until then the computer's name, which is what the shell writes there.
std::string this_device_name(State& state);

}  // namespace fake_daemon
