#pragma once
// The visual-effects mode and the frame-timing samples the pages report for it.

#include <cstdint>
#include <optional>
#include <string>

#include "commands/spec_helpers.hpp"

namespace zq_shell::visual_effects {

enum class EffectsMode { Auto, Effects, Smooth };
BOOST_DESCRIBE_ENUM(EffectsMode, Auto, Effects, Smooth)
enum class AutoResult { Effects, Smooth };
BOOST_DESCRIBE_ENUM(AutoResult, Effects, Smooth)
enum class SystemMotion { Reduce, Allow, Unknown };
BOOST_DESCRIBE_ENUM(SystemMotion, Reduce, Allow, Unknown)
enum class EffectsReason { Manual, System, PlatformDefault, Hardware, Unknown, Runtime };
BOOST_DESCRIBE_ENUM(EffectsReason, Manual, System, PlatformDefault, Hardware, Unknown, Runtime)
enum class EffectsPersistence { Saved, SessionOnly };
BOOST_DESCRIBE_ENUM(EffectsPersistence, Saved, SessionOnly)

struct EffectsSample {
    std::string session_id;
    std::uint32_t sample_id = 0;
    std::uint32_t revision = 0;
    std::uint32_t frames = 0;
    std::optional<double> duration_ms;
    std::uint32_t long_frames = 0;
    std::optional<double> longest_ms;
};
BOOST_DESCRIBE_STRUCT(EffectsSample, (),
                      (session_id, sample_id, revision, frames, duration_ms, long_frames,
                       longest_ms))

struct EffectsSnapshot {
    std::string session_id;
    std::uint32_t revision = 0;
    EffectsMode mode = EffectsMode::Auto;
    AutoResult auto_for_session = AutoResult::Effects;
    std::optional<AutoResult> next_auto;
    SystemMotion system_motion = SystemMotion::Unknown;
    bool reduce_motion = false;
    bool low_effects = false;
    EffectsReason reason = EffectsReason::Unknown;
    EffectsPersistence persistence = EffectsPersistence::Saved;
};
BOOST_DESCRIBE_STRUCT(EffectsSnapshot, (),
                      (session_id, revision, mode, auto_for_session, next_auto, system_motion,
                       reduce_motion, low_effects, reason, persistence))

struct SamplePermit {
    std::uint32_t sample_id = 0;
    std::uint32_t revision = 0;
    std::string session_id;
};
BOOST_DESCRIBE_STRUCT(SamplePermit, (), (sample_id, revision, session_id))

commands::CommandSpec get_visual_effects_command();
commands::CommandSpec set_visual_effects_mode_command();
commands::CommandSpec report_visual_effects_environment_command();
commands::CommandSpec begin_visual_effects_sample_command();
commands::CommandSpec report_visual_effects_sample_command();

}  // namespace zq_shell::visual_effects

namespace zq_json {
#define ZQ_VISUAL_EFFECTS_UNIT_ENUM(Type)                                      \
    template <>                                                                \
    struct described<zq_shell::visual_effects::Type> : type_defaults {         \
        static constexpr std::string_view name = #Type;                        \
        static constexpr std::string_view module = "zq_shell::visual_effects"; \
        static constexpr Rename rename = Rename::SnakeCase;                    \
        static constexpr bool accept_unit_object = true;                       \
    };
ZQ_VISUAL_EFFECTS_UNIT_ENUM(EffectsMode)
ZQ_VISUAL_EFFECTS_UNIT_ENUM(AutoResult)
ZQ_VISUAL_EFFECTS_UNIT_ENUM(SystemMotion)
ZQ_VISUAL_EFFECTS_UNIT_ENUM(EffectsReason)
ZQ_VISUAL_EFFECTS_UNIT_ENUM(EffectsPersistence)
#undef ZQ_VISUAL_EFFECTS_UNIT_ENUM

template <>
struct described<zq_shell::visual_effects::EffectsSample> : type_defaults {
    static constexpr std::string_view name = "EffectsSample";
    static constexpr std::string_view module = "zq_shell::visual_effects";
    static constexpr Rename rename = Rename::CamelCase;
    static constexpr bool accept_array = true;
};
}  // namespace zq_json

ZQ_SHELL_DESCRIBED(zq_shell::visual_effects::EffectsSnapshot, "EffectsSnapshot",
                   "zq_shell::visual_effects", zq_json::Rename::CamelCase)
ZQ_SHELL_DESCRIBED(zq_shell::visual_effects::SamplePermit, "SamplePermit",
                   "zq_shell::visual_effects", zq_json::Rename::CamelCase)
