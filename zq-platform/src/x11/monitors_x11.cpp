// The pointer and the monitors on X11 (libx11; libXinerama when ZQ_HAVE_XINERAMA is defined).
// Without Xinerama the whole screen counts as one monitor. X11 reports physical pixels; the scale
// factor is 1 (the desktop's scaling is applied by the toolkit, not here).

// clang-format off
#include "x11/display.hpp"  // first: our declarations precede Xlib's macros
// clang-format on

#include <X11/Xlib.h>

#include <mutex>
#include <vector>

#include "zq_platform/monitors.hpp"

#ifdef ZQ_HAVE_XINERAMA
#include <X11/extensions/Xinerama.h>
#endif

namespace zq_platform {
namespace {

class X11DisplayGeometry : public DisplayGeometry {
  public:
    explicit X11DisplayGeometry(x11::DisplayPtr display) : display_(std::move(display)) {}

    zq::Result<CursorPoint, std::string> cursor_position() override {
        std::lock_guard lock(mutex_);
        auto* d = display_.get();
        Window root = None;
        Window child = None;
        int root_x = 0;
        int root_y = 0;
        int win_x = 0;
        int win_y = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(d, DefaultRootWindow(d), &root, &child, &root_x, &root_y, &win_x, &win_y,
                           &mask)) {
            return zq::fail(std::string("the pointer is on another screen"));
        }
        return CursorPoint{static_cast<double>(root_x), static_cast<double>(root_y)};
    }

    std::optional<Monitor> monitor_from_point(std::int32_t x, std::int32_t y) override {
        for (const auto& m : monitors()) {
            if (x >= m.x && y >= m.y && x < m.x + static_cast<std::int64_t>(m.width) &&
                y < m.y + static_cast<std::int64_t>(m.height)) {
                return m;
            }
        }
        return std::nullopt;
    }

    std::optional<Monitor> primary_monitor() override {
        auto all = monitors();
        if (all.empty()) return std::nullopt;
        return all.front();
    }

  private:
    std::vector<Monitor> monitors() {
        std::lock_guard lock(mutex_);
        auto* d = display_.get();
        std::vector<Monitor> out;
#ifdef ZQ_HAVE_XINERAMA
        int count = 0;
        if (XineramaIsActive(d)) {
            if (x11::XPtr<XineramaScreenInfo> screens{XineramaQueryScreens(d, &count)}) {
                for (int i = 0; i < count; ++i) {
                    out.push_back({screens.get()[i].x_org, screens.get()[i].y_org,
                                   static_cast<std::uint32_t>(screens.get()[i].width),
                                   static_cast<std::uint32_t>(screens.get()[i].height), 1.0});
                }
            }
        }
#endif
        if (out.empty()) {
            int screen = DefaultScreen(d);
            out.push_back({0, 0, static_cast<std::uint32_t>(DisplayWidth(d, screen)),
                           static_cast<std::uint32_t>(DisplayHeight(d, screen)), 1.0});
        }
        return out;
    }

    std::mutex mutex_;
    x11::DisplayPtr display_;
};

}  // namespace

zq::Result<std::unique_ptr<DisplayGeometry>, std::string> open_x11_display_geometry(
    const char* display_name) {
    auto display = x11::open_display(display_name);
    if (!display) return zq::fail(std::move(display).error());
    return std::unique_ptr<DisplayGeometry>(new X11DisplayGeometry(std::move(*display)));
}

}  // namespace zq_platform
