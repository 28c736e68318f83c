#pragma once
// The hardware verdict behind the automatic visual-effects choice.

#include <cstdint>
#include <optional>

namespace zq_shell::visual_effects {

enum class EvidenceClass { Capable, Constrained, Unknown };

struct HardwareEvidence {
    std::optional<std::uint64_t> physical_cores;
    std::uint64_t total_memory = 0;  // bytes; 0: missing
    EvidenceClass gpu = EvidenceClass::Unknown;
};

EvidenceClass classify_hardware_evidence(const HardwareEvidence& evidence);

// Blocking: memory and cores, then the GPU only when they leave the machine unconstrained.
EvidenceClass run_visual_effects_probe();

}  // namespace zq_shell::visual_effects
