#pragma once
// Where the quick panel goes and how large it is: centred on the monitor under the cursor or next
// to the cursor, sized by the pages' interface scale, widened to the right or the left when the
// preview column opens. All geometry is in logical pixels and never rounded here.

#include <mutex>
#include <optional>
#include <string_view>
#include <zq_platform/monitors.hpp>

namespace zq_desktop::quick_panel {

enum class QuickPanelPosition { Center = 0, FollowCursor = 1 };
std::string_view position_wire_name(QuickPanelPosition position);  // "center" / "follow_cursor"
std::optional<QuickPanelPosition> position_from_wire_name(std::string_view name);

enum class QuickPanelExpandSide { Right, Left };
std::string_view expand_side_wire_name(QuickPanelExpandSide side);  // "right" / "left"

struct PanelSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const PanelSize&, const PanelSize&) = default;
};
struct PanelPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const PanelPoint&, const PanelPoint&) = default;
};
struct LogicalBounds {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

inline constexpr PanelSize kCollapsedPanelSize{392, 452};

// Scale clamped to 0.8..1.5 (1 when not finite); 32 pixels of transparent margin around the card.
PanelSize quick_panel_window_size(double scale, bool expanded);

// One axis: just after the cursor, else just before it, else against the far edge (never past the
// near one). The gap between cursor and panel is 6.
double place_on_axis(double cursor, double origin, double extent, double panel);

// The placement mode and the last applied collapsed top-left corner, each under its own lock.
class PlacementState {
  public:
    QuickPanelPosition mode() const;
    void set_quick_panel_position_preference(QuickPanelPosition mode);
    std::optional<PanelPoint> anchor() const;
    void remember_quick_panel_anchor(PanelPoint anchor);

  private:
    mutable std::mutex mode_mutex_;
    QuickPanelPosition mode_ = QuickPanelPosition::Center;
    mutable std::mutex anchor_mutex_;
    std::optional<PanelPoint> anchor_;
};

// The operations read the cursor and monitors through `geometry` and log their fallbacks.
PanelPoint compute_quick_panel_position(const PlacementState& state,
                                        zq_platform::DisplayGeometry& geometry, double width,
                                        double height);
PanelPoint centered_quick_panel_position(zq_platform::DisplayGeometry& geometry, double width,
                                         double height);
PanelPoint quick_panel_anchor_position(const PlacementState& state,
                                       zq_platform::DisplayGeometry& geometry, double width,
                                       double height);
std::optional<LogicalBounds> quick_panel_monitor_bounds(zq_platform::DisplayGeometry& geometry);

struct ExpansionDecision {
    QuickPanelExpandSide side = QuickPanelExpandSide::Right;
    double x = 0;       // where the window's left edge goes
    PanelPoint anchor;  // the collapsed anchor the decision started from
    PanelSize collapsed;
    double expanded_width = 0;
};
ExpansionDecision decide_expansion(const PlacementState& state,
                                   zq_platform::DisplayGeometry& geometry, double scale);

// The size and position `set_quick_panel_layout` applies to the window.
struct LayoutPlan {
    PanelSize size;
    PanelPoint position;
    PanelPoint anchor_to_remember;  // the unshifted collapsed position
    bool shifted_left = false;
};
LayoutPlan plan_quick_panel_layout(const PlacementState& state,
                                   zq_platform::DisplayGeometry& geometry, double scale,
                                   bool expanded);

}  // namespace zq_desktop::quick_panel
