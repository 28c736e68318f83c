#include "picture.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "session.hpp"

// clang-format off
#include <X11/Xlib.h>  // last: Xlib defines None, Status and Bool
#include <X11/Xutil.h>
// clang-format on

namespace fs = std::filesystem;

namespace zq_e2e {

Picture grab(const std::string& display_name, unsigned long window) {
    Picture picture;
    Display* d = XOpenDisplay(display_name.c_str());
    if (!d) return picture;
    XWindowAttributes attrs;
    if (XGetWindowAttributes(d, window, &attrs)) {
        if (XImage* image =
                XGetImage(d, window, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap)) {
            picture.width = attrs.width;
            picture.height = attrs.height;
            picture.rgb.reserve(static_cast<size_t>(attrs.width) * attrs.height);
            for (int y = 0; y < attrs.height; ++y)
                for (int x = 0; x < attrs.width; ++x)
                    picture.rgb.push_back(XGetPixel(image, x, y) & 0xffffff);
            XDestroyImage(image);
        }
    }
    XCloseDisplay(d);
    return picture;
}

Picture grab_shown(XClient& client, const std::string& display_name, const std::string& title) {
    auto w = client.shown(title);
    return w ? grab(display_name, w->id) : Picture{};
}

void keep(const Picture& picture, const std::string& name) {
    fs::create_directories(artifacts_dir());
    const auto ppm = artifacts_dir() / (name + ".ppm");
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
        for (auto p : picture.rgb) {
            const char rgb[3] = {static_cast<char>((p >> 16) & 0xff),
                                 static_cast<char>((p >> 8) & 0xff), static_cast<char>(p & 0xff)};
            out.write(rgb, 3);
        }
    }
    if (system("command -v convert >/dev/null 2>&1") == 0) {
        const auto png = artifacts_dir() / (name + ".png");
        const std::string command = "convert '" + ppm.string() + "' '" + png.string() + "'";
        if (system(command.c_str()) == 0) fs::remove(ppm);
    }
}

}  // namespace zq_e2e
