#pragma once
// Pictures of a window as the X server shows it, and when a changing window settled: the figures
// that end "with its rows drawn" are read from the screen, as a person sees them.
#include <chrono>
#include <optional>
#include <vector>

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>  // after Xlib: XGetPixel, XDestroyImage
// clang-format on

namespace zq_bench {

struct Frame {
    std::chrono::steady_clock::time_point at;
    int width = 0, height = 0;
    std::vector<unsigned long> pixels;
};

// The window's pixels, or nothing while they cannot be read (unmapped, being resized).
inline std::optional<Frame> grab(Display* display, Window w, int width, int height) {
    if (!w || width <= 0 || height <= 0) return std::nullopt;
    XImage* image = XGetImage(display, w, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    Frame frame{std::chrono::steady_clock::now(), width, height, {}};
    frame.pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) frame.pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return frame;
}

// Near enough: under 5% of the pixels differ. A caret, a search box's focus ring or a relative
// time ticking over differ by less; a row's highlight (a tenth of the panel), an empty list or a
// spinner in place of the rows by more.
inline bool alike(const Frame& a, const Frame& b) {
    if (a.width != b.width || a.height != b.height) return false;
    size_t differ = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) differ += a.pixels[i] != b.pixels[i];
    return differ * 20 < a.pixels.size();
}

// Keeps a picture only when it differs from the last one kept.
inline void keep_if_new(std::vector<Frame>& frames, std::optional<Frame> frame) {
    if (!frame) return;
    if (frames.empty() || frame->width != frames.back().width ||
        frame->pixels != frames.back().pixels)
        frames.push_back(std::move(*frame));
}

// When the pictures settled: the first one after which all look like the last.
inline std::chrono::steady_clock::time_point settled_at(const std::vector<Frame>& frames) {
    size_t first = frames.size() - 1;
    while (first > 0 && alike(frames[first - 1], frames.back())) --first;
    return frames[first].at;
}

}  // namespace zq_bench
