#include "device_name.hpp"

#include <zq_platform/app_dirs.hpp>
#include <zq_platform/device_id.hpp>

#include "persistence.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace {

const json::value* stored_device_name(State& state) {
    const auto* settings = state.area("settings").if_object();
    const auto* general = settings ? settings->if_contains("general") : nullptr;
    const auto* fields = general ? general->if_object() : nullptr;
    return fields ? fields->if_contains("deviceName") : nullptr;
}

bool named(const json::value* name) {
    return name && name->is_string() && !name->as_string().empty();
}

std::string host_name() {
    auto name = zq_platform::computer_name();
    // As the shell names a device whose name is not text.
    if (name.empty() || !zq_platform::is_valid_utf8(name)) return "Morvessa Device";
    return name;
}

}  // namespace

std::string this_device_name(State& state) {
    if (const auto* name = stored_device_name(state); named(name))
        return std::string(name->as_string());
    if (state.store && state.store->adopt_device_name(state)) {
        if (const auto* name = stored_device_name(state); named(name))
            return std::string(name->as_string());
    }
    return host_name();
}

}  // namespace fake_daemon
