#pragma once
// What the hardware offers, for the visual-effects decision: memory, physical cores and the GPU.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zq_platform {

// MemTotal of a meminfo file, in bytes; 0 when missing or unreadable.
std::uint64_t total_memory_bytes(const std::filesystem::path& meminfo = "/proc/meminfo");

// Distinct physical cores: the distinct `topology/core_cpus_list` (or the older
// `thread_siblings_list`) values under a sysfs cpu folder; none when nothing can be read.
std::optional<std::uint64_t> physical_cores(
    const std::filesystem::path& cpu_folder = "/sys/devices/system/cpu");

enum class GpuTier { Capable, Constrained, Unknown };

// A window-less EGL display, torn down afterwards: an OpenGL 4.5 core context is capable, any
// other OpenGL context constrained; no context or a software renderer is unknown.
GpuTier probe_gpu_tier();

// Software rasterisers say nothing about the GPU.
bool is_software_renderer(std::string_view renderer);

}  // namespace zq_platform
