#pragma once
// "visual-effects.json": the user's mode and the choice learned for the next run, with the
// hardware class it was learned under. An unreadable file is kept as it is for the whole run.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <zq/result.hpp>

#include "commands/visual_effects.hpp"
#include "visual_effects_probe.hpp"

namespace zq_shell::visual_effects {

inline constexpr std::string_view kPreferencesFile = "visual-effects.json";

struct StoredEffects {
    std::uint32_t schema_version = 1;
    std::uint32_t policy_version = 2;
    EffectsMode mode = EffectsMode::Auto;
    std::optional<AutoResult> next_auto;
    EvidenceClass evidence_class = EvidenceClass::Unknown;
};

struct LoadedEffects {
    StoredEffects record;
    bool writable = false;
};

// Parses a file's bytes; the error is the reason.
zq::Result<StoredEffects, std::string> parse_stored_effects(std::string_view bytes);
std::string serialize_stored_effects(const StoredEffects& record);

LoadedEffects read_visual_effects_preferences(const std::optional<std::filesystem::path>& path);
zq::Status<std::string> write_visual_effects_preferences(
    const std::optional<std::filesystem::path>& path, bool writable, const StoredEffects& record);

}  // namespace zq_shell::visual_effects
