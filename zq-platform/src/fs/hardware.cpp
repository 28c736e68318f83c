#include "zq_platform/hardware.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace zq_platform {
namespace fs = std::filesystem;

std::uint64_t total_memory_bytes(const fs::path& meminfo) {
    std::ifstream in(meminfo);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("MemTotal:", 0) != 0) continue;
        std::istringstream fields(line.substr(9));
        std::uint64_t kib = 0;
        std::string unit;
        if (!(fields >> kib)) return 0;
        fields >> unit;
        return unit == "kB" || unit.empty() ? kib * 1024 : 0;
    }
    return 0;
}

std::optional<std::uint64_t> physical_cores(const fs::path& cpu_folder) {
    std::error_code ec;
    std::set<std::string> cores;
    for (fs::directory_iterator it(cpu_folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = it->path().filename().string();
        if (name.size() < 4 || name.rfind("cpu", 0) != 0 ||
            name.find_first_not_of("0123456789", 3) != std::string::npos)
            continue;
        for (const char* file : {"topology/core_cpus_list", "topology/thread_siblings_list"}) {
            std::ifstream in(it->path() / file);
            std::string siblings;
            if (in && std::getline(in, siblings) && !siblings.empty()) {
                // Every logical processor of one core names the same sibling list.
                cores.insert(siblings);
                break;
            }
        }
    }
    if (cores.empty()) return std::nullopt;
    return cores.size();
}

bool is_software_renderer(std::string_view renderer) {
    static constexpr std::array<std::string_view, 4> soft_renderers{
        "llvmpipe", "softpipe", "swrast", "Software Rasterizer"};
    return std::ranges::any_of(soft_renderers, [renderer](std::string_view soft) {
        return renderer.find(soft) != std::string_view::npos;
    });
}

namespace {

// Owns an initialised EGL display; terminating it releases every context made on it.
class EglDisplay {
  public:
    EglDisplay() {
        auto get_platform_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (get_platform_display)
            display_ =
                get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY) display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (display_ != EGL_NO_DISPLAY && !eglInitialize(display_, nullptr, nullptr))
            display_ = EGL_NO_DISPLAY;
    }
    ~EglDisplay() {
        if (display_ == EGL_NO_DISPLAY) return;
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        eglTerminate(display_);
        eglReleaseThread();
    }
    EglDisplay(const EglDisplay&) = delete;
    EglDisplay& operator=(const EglDisplay&) = delete;

    explicit operator bool() const { return display_ != EGL_NO_DISPLAY; }

    // A current OpenGL context of at least this version; false when none can be made.
    bool make_context(EGLint major, EGLint minor, bool core) {
        if (context_ != EGL_NO_CONTEXT) {
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display_, context_);
            context_ = EGL_NO_CONTEXT;
        }
        if (!eglBindAPI(EGL_OPENGL_API)) return false;
        const EGLint config_attrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!eglChooseConfig(display_, config_attrs, &config, 1, &count) || count < 1)
            config = nullptr;  // a config-less context, where the driver allows one
        std::vector<EGLint> attrs{EGL_CONTEXT_MAJOR_VERSION, major, EGL_CONTEXT_MINOR_VERSION,
                                  minor};
        if (core) {
            attrs.push_back(EGL_CONTEXT_OPENGL_PROFILE_MASK);
            attrs.push_back(EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT);
        }
        attrs.push_back(EGL_NONE);
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, attrs.data());
        if (context_ == EGL_NO_CONTEXT) return false;
        return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
    }

  private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
};

}  // namespace

GpuTier probe_gpu_tier() {
    EglDisplay display;
    if (!display) return GpuTier::Unknown;
    GpuTier tier = GpuTier::Capable;
    if (!display.make_context(4, 5, true)) {
        if (!display.make_context(1, 0, false)) return GpuTier::Unknown;
        tier = GpuTier::Constrained;
    }
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer || is_software_renderer(renderer)) return GpuTier::Unknown;
    return tier;
}

}  // namespace zq_platform
