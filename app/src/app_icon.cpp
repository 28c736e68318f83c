#include "app_icon.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace morvessa_app {

zq_webview::Icon default_window_icon() {
    zq_webview::Icon icon{32, 32, std::vector<std::uint8_t>(std::size_t{32} * 32 * 4, 0)};
    const double radius = 7.0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Distance outside the rounded rectangle decides the coverage (soft edge of one pixel).
            const double cx = std::clamp(x + 0.5, radius, 32 - radius);
            const double cy = std::clamp(y + 0.5, radius, 32 - radius);
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) - radius;
            const double alpha = std::clamp(0.5 - d, 0.0, 1.0);
            const double t = (x + y) / 62.0;
            auto* p =
                &icon.rgba[(static_cast<std::size_t>(y) * 32 + static_cast<std::size_t>(x)) * 4];
            p[0] = static_cast<std::uint8_t>(70 + 40 * t);
            p[1] = static_cast<std::uint8_t>(90 + 60 * (1 - t));
            p[2] = static_cast<std::uint8_t>(230 - 30 * t);
            p[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
        }
    }
    return icon;
}

}  // namespace morvessa_app
