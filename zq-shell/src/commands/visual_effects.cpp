#include "commands/visual_effects.hpp"

// The bodies are the visual-effects service's to fill; it also adds the shared state
// (`service`: VisualEffectsService) in front of the other parameters.
namespace zq_shell::visual_effects {
namespace {

using namespace commands;

boost::asio::awaitable<CommandOutcome> get_visual_effects(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> set_visual_effects_mode(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> report_visual_effects_environment(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> begin_visual_effects_sample(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> report_visual_effects_sample(CommandCall& call) {
    return not_available(call);
}

}  // namespace

commands::CommandSpec get_visual_effects_command() {
    return command("get_visual_effects", " The visual-effects state of this session.", {},
                   returns<EffectsSnapshot>(ErrorShape::Text), "command.get_visual_effects",
                   get_visual_effects);
}
commands::CommandSpec set_visual_effects_mode_command() {
    return command("set_visual_effects_mode", " Chooses the visual-effects mode.",
                   {arg<EffectsMode>("mode")}, returns<EffectsSnapshot>(ErrorShape::Text),
                   "command.set_visual_effects_mode", set_visual_effects_mode);
}
commands::CommandSpec report_visual_effects_environment_command() {
    return command(
        "report_visual_effects_environment", " Reports the page's reduced-motion preference.",
        {calling_window(), arg<std::string>("session_id"), arg<SystemMotion>("system_motion")},
        returns<EffectsSnapshot>(ErrorShape::Text), "command.report_visual_effects_environment",
        report_visual_effects_environment);
}
commands::CommandSpec begin_visual_effects_sample_command() {
    return command("begin_visual_effects_sample", " Asks for permission to measure frame timing.",
                   {calling_window(), arg<std::string>("session_id")},
                   returns<std::optional<SamplePermit>>(ErrorShape::Text),
                   "command.begin_visual_effects_sample", begin_visual_effects_sample);
}
commands::CommandSpec report_visual_effects_sample_command() {
    return command("report_visual_effects_sample", " Reports one frame-timing sample.",
                   {calling_window(), arg<EffectsSample>("sample")},
                   returns<EffectsSnapshot>(ErrorShape::Text),
                   "command.report_visual_effects_sample", report_visual_effects_sample);
}

}  // namespace zq_shell::visual_effects
