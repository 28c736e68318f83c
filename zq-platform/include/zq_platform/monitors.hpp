#pragma once
// The pointer position and the monitors of the desktop, in physical pixels.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <zq/result.hpp>

namespace zq_platform {

struct Monitor {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double scale_factor = 1.0;
    friend bool operator==(const Monitor&, const Monitor&) = default;
};

struct CursorPoint {
    double x = 0;
    double y = 0;
};

class DisplayGeometry {
  public:
    virtual ~DisplayGeometry() = default;
    virtual zq::Result<CursorPoint, std::string> cursor_position() = 0;
    // The monitor containing the point (coordinates truncated to whole pixels); none outside all.
    virtual std::optional<Monitor> monitor_from_point(std::int32_t x, std::int32_t y) = 0;
    virtual std::optional<Monitor> primary_monitor() = 0;
};

// Monitors from Xinerama when built with it, else the whole screen as one monitor.
zq::Result<std::unique_ptr<DisplayGeometry>, std::string> open_x11_display_geometry(
    const char* display_name = nullptr);

// In-memory geometry for tests; the first monitor is the primary one.
class FakeDisplayGeometry : public DisplayGeometry {
  public:
    std::vector<Monitor> monitors;
    std::optional<CursorPoint> cursor;  // none: reading the cursor fails
    std::string cursor_error = "cursor position unavailable";

    zq::Result<CursorPoint, std::string> cursor_position() override;
    std::optional<Monitor> monitor_from_point(std::int32_t x, std::int32_t y) override;
    std::optional<Monitor> primary_monitor() override;
};

}  // namespace zq_platform
