#include "zq_desktop/quick_panel/placement.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "shortcuts/log.hpp"

namespace zq_desktop::quick_panel {
namespace {

using detail::log_event;
using detail::LogLevel;
using zq_platform::CursorPoint;
using zq_platform::DisplayGeometry;
using zq_platform::Monitor;

constexpr std::string_view kTarget = "zq_shell::quick_panel";
constexpr double kCursorGap = 6;

std::optional<CursorPoint> read_cursor_position(DisplayGeometry& geometry) {
    auto cursor = geometry.cursor_position();
    if (!cursor) {
        log_event(LogLevel::Warn, kTarget,
                  "Failed to read cursor position for quick panel positioning",
                  {{"error", cursor.error()}});
        return std::nullopt;
    }
    return *cursor;
}

std::optional<Monitor> monitor_for_cursor(DisplayGeometry& geometry,
                                          const std::optional<CursorPoint>& cursor) {
    if (cursor) {
        auto x = static_cast<std::int32_t>(std::trunc(cursor->x));
        auto y = static_cast<std::int32_t>(std::trunc(cursor->y));
        if (auto monitor = geometry.monitor_from_point(x, y)) return monitor;
        log_event(LogLevel::Debug, kTarget,
                  "No monitor found for cursor position; falling back to primary monitor",
                  {{"cursor_x", cursor->x}, {"cursor_y", cursor->y}});
    }
    return geometry.primary_monitor();
}

double scale_of(const Monitor& monitor) {
    return monitor.scale_factor > 0 && std::isfinite(monitor.scale_factor) ? monitor.scale_factor
                                                                           : 1.0;
}

}  // namespace

std::string_view position_wire_name(QuickPanelPosition position) {
    return position == QuickPanelPosition::FollowCursor ? "follow_cursor" : "center";
}

std::optional<QuickPanelPosition> position_from_wire_name(std::string_view name) {
    if (name == "center") return QuickPanelPosition::Center;
    if (name == "follow_cursor") return QuickPanelPosition::FollowCursor;
    return std::nullopt;
}

std::string_view expand_side_wire_name(QuickPanelExpandSide side) {
    return side == QuickPanelExpandSide::Left ? "left" : "right";
}

PanelSize quick_panel_window_size(double scale, bool expanded) {
    double s = std::isfinite(scale) ? std::clamp(scale, 0.8, 1.5) : 1.0;
    return {(expanded ? 728 : 360) * s + 32, 420 * s + 32};
}

double place_on_axis(double c, double o, double e, double p) {
    if (o + e >= c + kCursorGap + p) return c + kCursorGap;
    if (c - kCursorGap - p >= o) return c - kCursorGap - p;
    return std::max(o + e - p, o);
}

QuickPanelPosition PlacementState::mode() const {
    std::lock_guard lock(mode_mutex_);
    return mode_;
}

void PlacementState::set_quick_panel_position_preference(QuickPanelPosition mode) {
    std::lock_guard lock(mode_mutex_);
    mode_ = mode;
}

std::optional<PanelPoint> PlacementState::anchor() const {
    std::lock_guard lock(anchor_mutex_);
    return anchor_;
}

void PlacementState::remember_quick_panel_anchor(PanelPoint anchor) {
    std::lock_guard lock(anchor_mutex_);
    anchor_ = anchor;
}

PanelPoint centered_quick_panel_position(DisplayGeometry& geometry, double w, double h) {
    auto cursor = read_cursor_position(geometry);
    auto monitor = monitor_for_cursor(geometry, cursor);
    if (!monitor) {
        log_event(LogLevel::Warn, kTarget,
                  "No monitor detected, using 800x600 fallback for quick panel positioning");
        return {(800 - w) * 0.5, (600 - h) * 0.5};
    }
    double s = scale_of(*monitor);
    return {(monitor->width / s - w) * 0.5 + monitor->x / s,
            (monitor->height / s - h) * 0.5 + monitor->y / s};
}

PanelPoint compute_quick_panel_position(const PlacementState& state, DisplayGeometry& geometry,
                                        double w, double h) {
    if (state.mode() == QuickPanelPosition::Center) {
        return centered_quick_panel_position(geometry, w, h);
    }
    auto cursor = read_cursor_position(geometry);
    if (!cursor) return centered_quick_panel_position(geometry, w, h);
    auto monitor = monitor_for_cursor(geometry, cursor);
    if (!monitor) {
        log_event(LogLevel::Warn, kTarget,
                  "No monitor detected for cursor-anchored quick panel; centering instead");
        return centered_quick_panel_position(geometry, w, h);
    }
    double s = scale_of(*monitor);
    return {place_on_axis(cursor->x / s, monitor->x / s, monitor->width / s, w),
            place_on_axis(cursor->y / s, monitor->y / s, monitor->height / s, h)};
}

PanelPoint quick_panel_anchor_position(const PlacementState& state, DisplayGeometry& geometry,
                                       double w, double h) {
    if (auto anchor = state.anchor()) return *anchor;
    return compute_quick_panel_position(state, geometry, w, h);
}

std::optional<LogicalBounds> quick_panel_monitor_bounds(DisplayGeometry& geometry) {
    auto cursor = read_cursor_position(geometry);
    auto monitor = monitor_for_cursor(geometry, cursor);
    if (!monitor) return std::nullopt;
    double s = scale_of(*monitor);
    return LogicalBounds{monitor->x / s, monitor->y / s, monitor->width / s, monitor->height / s};
}

ExpansionDecision decide_expansion(const PlacementState& state, DisplayGeometry& geometry,
                                   double scale) {
    ExpansionDecision d;
    d.collapsed = quick_panel_window_size(scale, false);
    d.expanded_width = quick_panel_window_size(scale, true).width;
    d.anchor = quick_panel_anchor_position(state, geometry, d.collapsed.width, d.collapsed.height);
    d.x = d.anchor.x;
    auto bounds = quick_panel_monitor_bounds(geometry);
    if (!bounds || bounds->x + bounds->width >= d.anchor.x + d.expanded_width) return d;
    double shifted = d.anchor.x - (d.expanded_width - d.collapsed.width);
    if (shifted >= bounds->x) {
        d.side = QuickPanelExpandSide::Left;
        d.x = shifted;
        return d;
    }
    d.x = std::max(bounds->x + bounds->width - d.expanded_width, bounds->x);
    return d;
}

LayoutPlan plan_quick_panel_layout(const PlacementState& state, DisplayGeometry& geometry,
                                   double scale, bool expanded) {
    LayoutPlan plan;
    if (expanded) {
        auto d = decide_expansion(state, geometry, scale);
        plan.size = {d.expanded_width, d.collapsed.height};
        plan.position = {d.x, d.anchor.y};
        plan.anchor_to_remember = d.anchor;
        plan.shifted_left = d.side == QuickPanelExpandSide::Left;
        return plan;
    }
    auto collapsed = quick_panel_window_size(scale, false);
    auto anchor = quick_panel_anchor_position(state, geometry, collapsed.width, collapsed.height);
    plan.size = collapsed;
    plan.position = anchor;
    plan.anchor_to_remember = anchor;
    return plan;
}

}  // namespace zq_desktop::quick_panel
