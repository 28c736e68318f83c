#include "visual_effects_probe.hpp"

#include <zq_platform/hardware.hpp>

namespace zq_shell::visual_effects {

EvidenceClass classify_hardware_evidence(const HardwareEvidence& e) {
    constexpr std::uint64_t kEightGiB = 8ull * 1024 * 1024 * 1024;
    if (e.physical_cores && *e.physical_cores >= 1 && *e.physical_cores <= 3)
        return EvidenceClass::Constrained;
    if (e.total_memory > 0 && e.total_memory < kEightGiB) return EvidenceClass::Constrained;
    if (e.gpu == EvidenceClass::Constrained) return EvidenceClass::Constrained;
    if (!e.physical_cores || *e.physical_cores == 0 || e.total_memory == 0 ||
        e.gpu == EvidenceClass::Unknown)
        return EvidenceClass::Unknown;
    return EvidenceClass::Capable;
}

EvidenceClass run_visual_effects_probe() {
    HardwareEvidence evidence;
    evidence.total_memory = zq_platform::total_memory_bytes();
    evidence.physical_cores = zq_platform::physical_cores();
    if (classify_hardware_evidence(evidence) == EvidenceClass::Constrained)
        return EvidenceClass::Constrained;
    switch (zq_platform::probe_gpu_tier()) {
        case zq_platform::GpuTier::Capable:
            evidence.gpu = EvidenceClass::Capable;
            break;
        case zq_platform::GpuTier::Constrained:
            evidence.gpu = EvidenceClass::Constrained;
            break;
        case zq_platform::GpuTier::Unknown:
            evidence.gpu = EvidenceClass::Unknown;
            break;
    }
    return classify_hardware_evidence(evidence);
}

}  // namespace zq_shell::visual_effects
