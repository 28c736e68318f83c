#include "routes.hpp"

namespace fake_daemon {

// Areas whose route files came later.
void register_startup_routes(Routes&, State&);
void register_lifecycle_routes(Routes&, State&);
void register_setup_flow_routes(Routes&, State&);
void register_storage_routes(Routes&, State&);
void register_device_group_routes(Routes&, State&);
void register_devices_page_routes(Routes&, State&);
void register_mobile_sync_routes(Routes&, State&);

void register_all_routes(Routes& routes, State& state) {
    // One line per area. Areas added later (start-up, lifecycle, setup flows, ...) add their own
    // routes_<area>.cpp and one line here.
    register_health_routes(routes, state);
    register_auth_routes(routes, state);
    register_settings_routes(routes, state);
    register_search_routes(routes, state);
    register_clipboard_routes(routes, state);
    register_config_routes(routes, state);
    register_encryption_routes(routes, state);
    register_member_routes(routes, state);
    register_devices_routes(routes, state);
    register_setup_routes(routes, state);
    register_presence_routes(routes, state);
    register_analytics_routes(routes, state);
    register_startup_routes(routes, state);
    register_lifecycle_routes(routes, state);
    register_setup_flow_routes(routes, state);
    register_storage_routes(routes, state);
    register_device_group_routes(routes, state);
    register_devices_page_routes(routes, state);
    register_mobile_sync_routes(routes, state);
}

}  // namespace fake_daemon
