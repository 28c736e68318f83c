// A window's pixels as the X server holds them: what a person sees of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zq_e2e {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// The window's pixels, 0xRRGGBB each; an empty picture when the window cannot be read.
Picture grab(const std::string& display_name, unsigned long window);

class XClient;
// The pixels of the window titled `title` while it is on screen; an empty picture otherwise.
Picture grab_shown(XClient& client, const std::string& display_name, const std::string& title);

// Kept as a PNG beside the other pictures of the run (PPM when `convert` is missing).
void keep(const Picture& picture, const std::string& name);

}  // namespace zq_e2e
