#include <zq_observability/log.hpp>

#include "activity_hud/tracing_listener.hpp"

namespace zq_shell::activity_hud {

namespace log = zq_observability::log;

void render_hud_snapshot_trace(const ActivityHudSnapshot& snapshot) {
    constexpr std::string_view kTarget = "zq_shell::activity_hud::ui::tracing";
    if (!zq_observability::enabled(log::Level::debug, kTarget)) return;
    const std::string rows = debug_rows(snapshot);
    log::debug(kTarget, "activity_hud snapshot",
               {{"row_count", snapshot.size()}, {"rows", log::DebugText{rows}}});
}

void TracingHudListener::on_snapshot(ActivityHudSnapshot snapshot) {
    render_hud_snapshot_trace(snapshot);
}

}  // namespace zq_shell::activity_hud
