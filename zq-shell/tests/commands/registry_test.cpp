#include "commands/registry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <zq_json/bindings.hpp>

using namespace zq_shell::command_registry;
using Form = zq_json::CommandResultDescription::Form;

namespace {

std::string bindings() {
    zq_json::TypeRegistry registry;
    auto commands = collect_command_types(registry);
    return zq_json::render_bindings(commands, registry, "// header");
}

void expect_slice(const std::string& text, const std::string& slice) {
    EXPECT_NE(text.find(slice), std::string::npos) << "missing:\n" << slice;
}

}  // namespace

TEST(CommandRegistry, SixtyCommandsInDispatchOrder) {
    const auto& list = command_list();
    ASSERT_EQ(list.size(), 60u);
    EXPECT_EQ(list.front().name, "get_content_unlocked");
    EXPECT_EQ(list[13].name, "get_shell_pid");
    EXPECT_EQ(list[14].name, "get_device_id");
    EXPECT_EQ(list.back().name, "mark_main_window_ready");
    std::set<std::string> names;
    for (const auto& c : list) names.insert(c.name);
    EXPECT_EQ(names.size(), 60u);
}

TEST(CommandRegistry, DescriptionsAndTypes) {
    zq_json::TypeRegistry registry;
    auto commands = collect_command_types(registry);
    ASSERT_EQ(commands.size(), 60u);
    EXPECT_EQ(registry.size(), 52u);
    EXPECT_EQ(registry.order().front(), "zq_shell::commands::TraceMetadata");
    // The settings record's shortcut value is described as the settings command's type.
    const auto& order = registry.order();
    EXPECT_NE(std::find(order.begin(), order.end(), "zq_shell::commands::settings::ShortcutKeyDto"),
              order.end());

    std::map<std::string, const zq_json::CommandDescription*> by_name;
    for (const auto& c : commands) by_name[c.name] = &c;
    EXPECT_FALSE(by_name["get_shell_pid"]->asynchronous);
    EXPECT_FALSE(by_name["mark_main_window_ready"]->asynchronous);
    EXPECT_TRUE(by_name["get_device_id"]->asynchronous);
    EXPECT_TRUE(by_name["get_shell_pid"]->arguments.empty());
    EXPECT_EQ(by_name["get_shell_pid"]->result.form, Form::Plain);
    EXPECT_EQ(by_name["show_content_unlock"]->result.form, Form::None);
    EXPECT_EQ(by_name["main_window_presentation_ready"]->result.form, Form::None);
    EXPECT_EQ(by_name["quick_panel_uses_compositor_shortcuts"]->result.form, Form::Plain);
    int pairs = 0;
    for (const auto& c : commands) {
        if (c.result.form == Form::Pair) ++pairs;
        if (c.name != "get_shell_pid") {
            EXPECT_EQ(c.arguments.back().name, "_trace") << c.name;
        }
    }
    EXPECT_EQ(pairs, 56);

    // Building again from an empty registry gives the same result.
    zq_json::TypeRegistry again;
    EXPECT_EQ(collect_command_types(again), commands);
    EXPECT_EQ(again, registry);
}

TEST(CommandRegistry, BindingSlicesPerResultForm) {
    std::string t = bindings();
    const std::string trace = "trace: {\n\ttrace_id: string,\n\ttimestamp: number,\n} | null";
    // Plain result, no arguments, no trace.
    expect_slice(t, "\tgetShellPid: () => __invoke<number>(\"get_shell_pid\"),\n");
    // No result.
    expect_slice(t, "\tshowContentUnlock: (" + trace +
                        ") => __invoke<void>(\"show_content_unlock\", { trace }),\n");
    expect_slice(
        t, "\tquickPanelUsesCompositorShortcuts: (" + trace +
               ") => __invoke<boolean>(\"quick_panel_uses_compositor_shortcuts\", { trace }),\n");
    // Typed errors.
    expect_slice(
        t, "\tgetDeviceId: (" + trace +
               ") => typedError<string, CommandError>(__invoke(\"get_device_id\", { trace })),\n");
    expect_slice(
        t, "\trestartDaemon: (" + trace +
               ") => typedError<null, CommandError>(__invoke(\"restart_daemon\", { trace })),\n");
    expect_slice(t, "\tsetTrayLanguage: (language: string, " + trace +
                        ") => typedError<null, string>(__invoke(\"set_tray_language\", { language, "
                        "trace })),\n");
    expect_slice(
        t, "\treportVisualEffectsEnvironment: (sessionId: string, systemMotion: SystemMotion, " +
               trace +
               ") => typedError<EffectsSnapshot, "
               "string>(__invoke(\"report_visual_effects_environment\", "
               "{ sessionId, systemMotion, trace })),\n");
    // The channel argument.
    expect_slice(
        t,
        "\tinstallUpdate: (onEvent: Channel<DownloadEvent>, " + trace +
            ") => typedError<null, string>(__invoke(\"install_update\", { onEvent, trace })),\n");
    // A nullable result type is written in place.
    expect_slice(t, "typedError<{\n\tbaseUrl: string,\n\twsUrl: string,\n} | null, CommandError>");
    expect_slice(
        t, "\tupdateKeyboardShortcuts: (shortcuts: { [key in string]: ShortcutKeyDto | null }, ");
    // The parameter names the pages' client uses for its breadcrumbs.
    expect_slice(t, "\tgetShellPid: [],\n");
    expect_slice(t, "\tsetTrafficLightPosition: [\"offsetX\", \"offsetY\", \"trace\"],\n");
}

TEST(CommandRegistry, TypeSlices) {
    std::string t = bindings();
    expect_slice(
        t,
        "export type CommandError = { code: \"NotFound\"; message: string } | "
        "{ code: \"InternalError\"; message: string } | { code: \"Timeout\"; message: string } | "
        "{ code: \"Cancelled\"; message: string } | { code: \"ValidationError\"; message: string } "
        "| "
        "{ code: \"Conflict\"; message: string } | "
        "{ code: \"AccessibilityPermissionRequired\"; message: string };\n\n");
    expect_slice(
        t,
        "export type DownloadEvent = { event: \"Started\"; data: { contentLength: number | null } "
        "} | "
        "{ event: \"Progress\"; data: { chunkLength: number } } | { event: \"Finished\" } | "
        "{ event: \"Failed\"; data: { error: string } };\n");
    expect_slice(t,
                 "export type InstallKind = \"macos\" | \"windows\" |\n"
                 "/** A Windows installation that keeps its data beside the executable. */\n"
                 "\"windowsportable\" | \"appimage\" | \"deb\" | \"rpm\" | \"unknown\";\n");
    expect_slice(t, "export type ContentUnlockError = { code: \"WRONG_PASSPHRASE\" } | ");
    expect_slice(t,
                 "export type DaemonBootstrapFailureKind = \"versionTooOld\" | \"unavailable\";\n");
    expect_slice(
        t,
        "export type ConfigCommandError = { kind: \"cancelled\" } | { kind: \"daemon\"; status: "
        "number; "
        "code: string | null; message: string } | { kind: \"internal\"; message: string };\n");
    expect_slice(
        t,
        "export type UpdateKeyboardShortcutsResult = {\n\tkeyboardShortcuts: { [key in string]: "
        "ShortcutKeyDto },\n};\n");
    expect_slice(
        t,
        "export type StartupStepProgressDto = {\n\tstep: StartupStepDto,\n\tprocessed: number,\n"
        "\ttotal: number | null,\n\tunit: StartupUnitDto | null,\n\twarning_count: number | null,\n"
        "\tcompleted: boolean,\n};\n");
    expect_slice(t,
                 "export type ProfileRecoveryResponse = {\n\tstate: ProfileRecoveryStateDto,\n"
                 "\tcanSubmitPassphrase: boolean,\n");
    expect_slice(t,
                 "export type TraceMetadata = {\n\ttrace_id: string,\n\ttimestamp: number,\n};\n");
    expect_slice(t,
                 "export type ShortcutKeyDto =\n/** One binding */\nstring |\n/** Several "
                 "bindings */\nstring[];\n");
    // Plain character order, each type once.
    EXPECT_LT(t.find("export type DaemonBootstrapFailure ="),
              t.find("export type DaemonBootstrapFailureKind ="));
    EXPECT_LT(t.find("export type AdmissionRecoveryCategoryDto ="),
              t.find("export type AdmissionRecoveryDto ="));
    EXPECT_LT(t.find("export type AdmissionRecoveryDto ="),
              t.find("export type AdmissionRecoveryStageDto ="));
    EXPECT_EQ(t.find("export type CommandError ="), t.rfind("export type CommandError ="));
}
