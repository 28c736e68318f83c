#pragma once
// The HUD's one listener in this build: every snapshot goes to the log at DEBUG.

#include "activity_hud/emitter.hpp"

namespace zq_shell::activity_hud {

class TracingHudListener final : public ActivityHudListener {
  public:
    void on_snapshot(ActivityHudSnapshot snapshot) override;
};

// Logs "activity_hud snapshot" with `row_count` and `rows`.
void render_hud_snapshot_trace(const ActivityHudSnapshot& snapshot);

}  // namespace zq_shell::activity_hud
